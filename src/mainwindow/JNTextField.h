#pragma once

#include "mainwindow/JNTextView.h"

#include <memory>

namespace quillon {

class JNTextFieldDelegate;

// A text field whose text may hold attributes and tokens. It is its own
// editor: a token text view that keeps the field's font and colour over its
// text unless the field is rich text, records whether an edit changed the
// text, optionally wraps and grows in height, and passes the view's token
// questions on to its own delegate.
class JNTextField : public JNTextView
{
    Q_OBJECT

public:
    static constexpr int kMinimumHeight = 22;
    // Added to the edited text's height while a wrapping field is edited.
    static constexpr int kEditingHeightPadding = 5;

    explicit JNTextField(QWidget *parent = nullptr);
    ~JNTextField() override;

    // NO: the field's font and text colour are laid over any text it gets.
    bool isRichText() const { return richText_; }
    void setRichText(bool richText) { richText_ = richText; }

    AttributedString attributedStringValue() const { return attributedString(); }
    void setAttributedStringValue(const AttributedString &text);

    // YES from the first change of an edit until the edit ends.
    bool hasChanges() const { return hasChanges_; }
    // Set on a change and cleared at once for an editable field.
    bool hasNotPropagatedChanges() const { return hasNotPropagatedChanges_; }

    bool useTemporaryAttributesForSyntaxHighlight() const { return useTemporaryAttributesForSyntaxHighlight_; }
    void setUseTemporaryAttributesForSyntaxHighlight(bool on) { useTemporaryAttributesForSyntaxHighlight_ = on; }
    bool enableAutocompletion() const { return enableAutocompletion_; }
    void setEnableAutocompletion(bool on) { enableAutocompletion_ = on; }

    // Whether long text wraps onto further lines (the field then grows).
    bool wraps() const { return wraps_; }
    void setWraps(bool wraps);

    // Not owned; the owner clears it before it goes.
    JNTextFieldDelegate *fieldDelegate() const { return fieldDelegate_; }
    void setFieldDelegate(JNTextFieldDelegate *delegate) { fieldDelegate_ = delegate; }

    // intrinsicContentSize
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

    std::optional<QVariantMap> attributesLaidOverEdits() const override { return textAttributes(); }
    void didChangeText() override;

private:
    class EditorQuestions;
    AttributedString withTextAttributes(const AttributedString &text) const;
    qreal usedTextHeight() const;

    std::unique_ptr<EditorQuestions> editorQuestions_;
    JNTextFieldDelegate *fieldDelegate_ = nullptr;
    bool richText_ = false;
    bool hasChanges_ = false;
    bool hasNotPropagatedChanges_ = false;
    bool useTemporaryAttributesForSyntaxHighlight_ = false;
    bool enableAutocompletion_ = false;
    bool wraps_ = false;
};

} // namespace quillon
