/*
 * A plain-text edit that paints a hint over its empty viewport. It also sends Return, Tab and
 * Shift-Tab to an optional handler before its own key handling. The hint depends on focus, so both
 * focus events repaint. paintEvent draws the hint after the normal text only when
 * drawsPlaceholder() holds.
 */
#include "presets/widgets/MyTextViewWithPlaceHolder.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextDocument>

#include <optional>

namespace quillon {

MyTextViewWithPlaceHolder::MyTextViewWithPlaceHolder(QWidget *parent)
    : QPlainTextEdit(parent), placeholderColor_(Qt::gray)
{
}

void MyTextViewWithPlaceHolder::setPlaceholder(const QString &placeholder)
{
    placeholder_ = placeholder;
    viewport()->update();
}

bool MyTextViewWithPlaceHolder::drawsPlaceholder() const
{
    // All three conditions must hold; an empty placeholder draws nothing even in an empty view.
    return !placeholder_.isEmpty() && document()->isEmpty() && window()->focusWidget() != this;
}

void MyTextViewWithPlaceHolder::keyPressEvent(QKeyEvent *event)
{
    std::optional<Command> command;
    const bool alt = event->modifiers() & Qt::AltModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Alt-Return is left to QPlainTextEdit. Shift-Tab can arrive as Backtab or as Tab with Shift,
    // and both become InsertBacktab.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !alt)
        command = Command::InsertNewline;
    else if (event->key() == Qt::Key_Backtab && !alt && !control)
        command = Command::InsertBacktab;
    else if (event->key() == Qt::Key_Tab && !alt && !control)
        command = event->modifiers() & Qt::ShiftModifier ? Command::InsertBacktab : Command::InsertTab;
    // With no handler, or a handler that returns false, QPlainTextEdit handles the key as usual.
    if (command && commandHandler_ && commandHandler_(*command)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MyTextViewWithPlaceHolder::focusInEvent(QFocusEvent *event)
{
    // The hint hides on focus in and shows on focus out, so the viewport must repaint in both
    // cases.
    viewport()->update();
    QPlainTextEdit::focusInEvent(event);
}

void MyTextViewWithPlaceHolder::focusOutEvent(QFocusEvent *event)
{
    viewport()->update();
    QPlainTextEdit::focusOutEvent(event);
}

void MyTextViewWithPlaceHolder::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (!drawsPlaceholder())
        return;
    QPainter painter(viewport());
    painter.setPen(placeholderColor_);
    painter.setFont(font());
    const qreal margin = document()->documentMargin();
    // The hint starts where the first line of text would: inset by the document margin and shifted
    // by contentOffset().
    const QRectF area = QRectF(viewport()->rect()).adjusted(margin, margin, -margin, -margin)
                            .translated(contentOffset());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, placeholder_);
}

} // namespace quillon
