#include "mainwindow/JNTextView.h"

namespace quillon {

JNTextView::JNTextView(QWidget *parent) : QTextEdit(parent) {}

JNTextView::~JNTextView() = default;

AttributedString JNTextView::attributedString() const
{
    return AttributedString(toPlainText());
}

void JNTextView::setAttributedString(const AttributedString &text)
{
    setPlainText(text.string());
}

void JNTextView::insertToken(const QString &key)
{
    insertPlainText(key);
}

} // namespace quillon
