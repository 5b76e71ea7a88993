#pragma once

#include "platform/AttributedString.h"

#include <QTextEdit>

namespace quillon {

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

Q_SIGNALS:
    // Editing ended: Return, focus lost, or a refused line break.
    void editingFinished();
};

} // namespace quillon
