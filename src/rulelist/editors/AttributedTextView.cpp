#include "rulelist/editors/AttributedTextView.h"

#include "platform/ArchivedObject.h"

#include <QColor>
#include <QFont>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace quillon {

namespace {

// The character's attributes as stored, kept on its format.
constexpr int kAttributesProperty = QTextFormat::UserProperty + 0x51;

QTextCharFormat formatFor(const QVariantMap &attributes)
{
    QTextCharFormat format;
    // A font read back from an archive is an archived object: shown by its
    // name and size.
    if (const std::optional<QFont> font = fontFromAttributeValue(attributes.value(AttributedString::kFontAttributeName)))
        format.setFont(*font);
    const QVariant colour = attributes.value(AttributedString::kForegroundColorAttributeName);
    if (colour.metaType() == QMetaType::fromType<QColor>())
        format.setForeground(colour.value<QColor>());
    if (attributes.value(AttributedString::kUnderlineStyleAttributeName).toInt() != 0)
        format.setFontUnderline(true);
    if (!attributes.isEmpty())
        format.setProperty(kAttributesProperty, attributes);
    return format;
}

QVariantMap attributesOf(const QTextFormat &format)
{
    return format.property(kAttributesProperty).toMap();
}

} // namespace

AttributedTextView::AttributedTextView(QWidget *parent) : QTextEdit(parent)
{
    // Pasted text is text: it takes the attributes of the text before it.
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!programmatic_)
            Q_EMIT textEdited();
    });
}

AttributedTextView::~AttributedTextView() = default;

AttributedString AttributedTextView::attributedString() const
{
    QString text;
    QList<AttributedString::Run> runs;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin()) {
            // A block's own format is that of the line break before it.
            text.append(u'\n');
            runs.append({1, attributesOf(block.charFormat())});
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString piece = fragment.text();
            text.append(piece);
            runs.append({piece.size(), attributesOf(fragment.charFormat())});
        }
    }
    return AttributedString::fromRuns(text, runs);
}

void AttributedTextView::setAttributedString(const AttributedString &text)
{
    programmatic_ = true;
    const bool undo = isUndoRedoEnabled();
    setUndoRedoEnabled(false);
    document()->clear();
    QTextCursor cursor(document());
    qsizetype start = 0;
    for (const AttributedString::Run &run : text.runs()) {
        const QString piece = text.string().mid(start, run.length);
        start += run.length;
        const QTextCharFormat format = formatFor(run.attributes);
        // Line breaks one by one, so each carries its run's format.
        qsizetype from = 0;
        for (qsizetype i = 0; i <= piece.size(); ++i) {
            if (i < piece.size() && piece[i] != u'\n')
                continue;
            if (i > from)
                cursor.insertText(piece.mid(from, i - from), format);
            if (i < piece.size())
                cursor.insertBlock(QTextBlockFormat(), format);
            from = i + 1;
        }
    }
    setUndoRedoEnabled(undo);
    setTextCursor(QTextCursor(document()));
    programmatic_ = false;
}

void AttributedTextView::keyPressEvent(QKeyEvent *event)
{
    // Every line break is a new paragraph, stored as a line feed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertBlock(cursor.blockFormat(), cursor.charFormat());
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

} // namespace quillon
