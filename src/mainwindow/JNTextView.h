#pragma once

#include "platform/AttributedString.h"

#include <QTextEdit>

#include <memory>
#include <optional>

class QMimeData;

namespace quillon {

class JNTextViewDelegate;
class JNTokenAttachmentCell;
class TokenTextObject;

// One-line editor of rule text that may hold metadata tokens. Tokens are
// attachments (U+FFFC with a "Token.ftc" wrapper) drawn as capsules; the
// text never wraps, a line break never enters it, and tokens survive copy
// and paste between views.
class JNTextView : public QTextEdit
{
    Q_OBJECT

public:
    // Clipboard format of our own for text with tokens; plain text is the
    // fallback other programs read.
    static constexpr char kTokenTextMimeType[] = "application/x-quillon-token-text";

    explicit JNTextView(QWidget *parent = nullptr);
    ~JNTextView() override;

    // The text as the rule stores it: raw characters (no-break spaces kept),
    // tokens as attachments.
    AttributedString attributedString() const;
    // Replaces the whole text; sends no editingFinished.
    void setAttributedString(const AttributedString &text);

    // Replaces the selection (or inserts at the cursor) by a token with this key.
    void insertToken(const QString &key);

    // (93, 72, 55): the colour rule text is shown in.
    static QColor defaultTextColor();
    // That colour under a light theme; a light tint of it under a dark one.
    static QColor defaultTextColor(const QPalette &palette);
    // Shows the text in the desktop's text colour instead of the rule-text one.
    void setUsesDesktopTextColor(bool desktop);

    // Not owned; the owner clears it before it goes.
    JNTextViewDelegate *delegate() const { return delegate_; }
    void setDelegate(JNTextViewDelegate *delegate) { delegate_ = delegate; }

    // Attributes laid over the whole text after every edit; none by default.
    const std::optional<QVariantMap> &enforceTextAttributes() const { return enforceTextAttributes_; }
    void setEnforceTextAttributes(const std::optional<QVariantMap> &attributes);

    // The view's font and text colour as text attributes.
    QVariantMap textAttributes() const;

    // Whether a change of [start, start + length) to replacement may happen.
    // One that holds a line break is refused, and editing ends.
    bool shouldChangeTextInRange(qsizetype start, qsizetype length, const QString &replacement);
    // Any of LF, CR, U+2028, U+2029 or the two frame marks, each of which
    // would start a new line or block.
    static bool holdsLineBreak(const QString &text);

    // The MIME type a paste reads from types (only those in restrictedTo,
    // when given): the delegate's preferred ones, then ours, then plain text.
    QString preferredPasteboardTypeFromArray(const QStringList &types, const QStringList &restrictedTo = {});

    // The cell that draws an attachment as a token, or null.
    std::shared_ptr<JNTokenAttachmentCell> textAttachmentCellForTextAttachment(const TextAttachmentPtr &attachment);

    // The index of the character whose box holds point (viewport coordinates), or -1.
    qsizetype charIndexForPoint(const QPoint &point) const;

    // Replaces the whole text by plain text. A user-initiated replacement
    // must pass shouldChangeTextInRange and counts as an edit; answers
    // whether the text was replaced.
    bool setString(const QString &text, bool isUserInitiated);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Editing ended: Return, a refused line break, or focus lost after the
    // text was edited.
    void editingFinished();

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

    // Attributes laid over the whole text after each edit.
    virtual std::optional<QVariantMap> attributesLaidOverEdits() const { return enforceTextAttributes_; }
    // After each change the user made (typing, paste, cut, undo, a token).
    virtual void didChangeText() {}
    // Whether focus left for a pop-up of this view (its context menu).
    bool focusLeftForOwnPopup(const QFocusEvent *event) const;
    // Ends editing: focus leaves the view and editingFinished is sent.
    void endEditing();
    // Lays attributes over the whole text, joined to the last undo step.
    void layAttributes(const QVariantMap &attributes);

private:
    void documentContentsChanged();
    void cleanTypingFormat(const QTextCharFormat &format);
    // Replaces the cursor's selection by text; pasted text takes the typing
    // attributes under its own and drops object characters without an attachment.
    void insertText(QTextCursor &cursor, const AttributedString &text, bool pasted);
    AttributedString documentText() const;
    void finishEditing();
    // Sets the rule-text colour for the present theme.
    void showRuleTextColor();

    JNTextViewDelegate *delegate_ = nullptr;
    TokenTextObject *tokenObject_ = nullptr;
    std::optional<QVariantMap> enforceTextAttributes_;
    // The text last set, while the document still holds exactly it.
    AttributedString shown_;
    bool shownIsCurrent_ = true;
    bool programmatic_ = false;
    bool userEdited_ = false;
    bool endRequested_ = false;
    bool desktopTextColor_ = false;
};

} // namespace quillon
