/*
 * A rich text view made to act as a single field: it answers its own view's delegate questions by
 * forwarding them to a field delegate, and lays the field's text attributes over values that are
 * not rich text. When wrapping, it sizes its height by its laid-out text, with different padding
 * while focused. Gaining focus lays the attributes and resets the change flags; text changes set
 * them and notify the delegate. Losing focus, unless to its own popup, sets the value again so the
 * attributes are laid anew.
 */
#include "mainwindow/JNTextField.h"

#include "mainwindow/JNTextFieldDelegate.h"
#include "mainwindow/JNTextViewDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QFocusEvent>

#include <cmath>

namespace quillon {

// The field is its own editor: the view's questions go to the field's delegate.
class JNTextField::EditorQuestions : public JNTextViewDelegate
{
public:
    // Not owned: the field owns this object through editorQuestions_, so it never outlives the
    // field.
    explicit EditorQuestions(JNTextField *field) : field_(field) {}

    std::shared_ptr<JNTokenAttachmentCell> textAttachmentCellForTextAttachment(
        JNTextView *view, const TextAttachmentPtr &attachment) override
    {
        JNTextFieldDelegate *delegate = field_->fieldDelegate();
        // Without a field delegate there is no cell and, below, no answer.
        return delegate ? delegate->textAttachmentCellForTextAttachment(field_, view, attachment) : nullptr;
    }
    std::optional<QStringList> preferredPasteboardTypesForTextView(JNTextView *view) override
    {
        JNTextFieldDelegate *delegate = field_->fieldDelegate();
        return delegate ? delegate->preferredPasteboardTypesForTextField(field_, view) : std::nullopt;
    }
    std::optional<AttributedString> attributedStringFromPasteboard(JNTextView *view, const QMimeData &data,
                                                                   const QString &type, qsizetype start,
                                                                   qsizetype length) override
    {
        JNTextFieldDelegate *delegate = field_->fieldDelegate();
        return delegate ? delegate->attributedStringFromPasteboard(field_, view, data, type, start, length)
                        : std::nullopt;
    }

private:
    JNTextField *field_;
};

JNTextField::JNTextField(QWidget *parent)
    : JNTextView(parent), editorQuestions_(std::make_unique<EditorQuestions>(this))
{
    // A field shows its text in the ordinary text colour.
    setUsesDesktopTextColor(true);
    // The view's delegate is the owned forwarder.
    setDelegate(editorQuestions_.get());
}

JNTextField::~JNTextField()
{
    // Cleared before editorQuestions_ is destroyed, so the base view never holds a pointer to a
    // freed delegate.
    setDelegate(nullptr);
}

AttributedString JNTextField::withTextAttributes(const AttributedString &text) const
{
    const QVariantMap laid = textAttributes();
    QList<AttributedString::Run> runs = text.runs();
    // The field's attributes are merged into each run; for a key both have, the field's value
    // wins.
    for (AttributedString::Run &run : runs)
        run.attributes.insert(laid);
    return AttributedString::fromRuns(text.string(), runs);
}

void JNTextField::setAttributedStringValue(const AttributedString &text)
{
    // A rich-text field keeps the runs as given.
    setAttributedString(richText_ ? text : withTextAttributes(text));
    updateGeometry();
}

void JNTextField::setWraps(bool wraps)
{
    wraps_ = wraps;
    setLineWrapMode(wraps ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    setWordWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    updateGeometry();
}

qreal JNTextField::usedTextHeight() const
{
    // Height of the laid-out text without the document's top and bottom margins.
    return document()->documentLayout()->documentSize().height() - 2 * document()->documentMargin();
}

QSize JNTextField::sizeHint() const
{
    if (!wraps_) {
        const QSize hint = JNTextView::sizeHint();
        // A one-line field is never shorter than kMinimumHeight.
        return {hint.width(), std::max(hint.height(), kMinimumHeight)};
    }
    if (hasFocus())
        return {width(), int(std::ceil(usedTextHeight())) + kEditingHeightPadding};
    // Outside editing, margins and frame are added: a margin of 4 and a frame of 1 give 10, so
    // 17.2 of text asks 28.
    const int chrome = 2 * int(document()->documentMargin()) + 2 * frameWidth();
    return {width(), int(std::ceil(usedTextHeight())) + chrome};
}

QSize JNTextField::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // Only the width may shrink; the height stays the full text height.
    return {std::min(hint.width(), JNTextView::minimumSizeHint().width()), hint.height()};
}

void JNTextField::focusInEvent(QFocusEvent *event)
{
    JNTextView::focusInEvent(event);
    // Coming back from a popup is no new edit, so the change flags are kept.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // Editing begins: the text takes the field's font and colour.
    layAttributes(textAttributes());
    hasChanges_ = false;
    hasNotPropagatedChanges_ = false;
    updateGeometry();
}

void JNTextField::didChangeText()
{
    hasChanges_ = true;
    // In a read-only field a change counts as not yet propagated.
    hasNotPropagatedChanges_ = isReadOnly();
    updateGeometry();
    if (fieldDelegate_)
        fieldDelegate_->textDidChangeWithFieldEditor(this, this);
}

void JNTextField::focusOutEvent(QFocusEvent *event)
{
    JNTextView::focusOutEvent(event);
    // Focus moving to the field's own popup ends nothing.
    if (focusLeftForOwnPopup(event))
        return;
    if (!isReadOnly())
        hasNotPropagatedChanges_ = false;
    setAttributedStringValue(attributedStringValue());
    hasChanges_ = false;
}

void JNTextField::resizeEvent(QResizeEvent *event)
{
    JNTextView::resizeEvent(event);
    // A wrapping field's height depends on its width.
    if (wraps_)
        updateGeometry();
}

void JNTextField::contextMenuEvent(QContextMenuEvent *event)
{
    // No menu while the field is being edited.
    if (hasFocus()) {
        // Accepted so the event does not reach a parent widget.
        event->accept();
        return;
    }
    JNTextView::contextMenuEvent(event);
}

} // namespace quillon
