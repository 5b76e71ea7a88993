#pragma once

#include "platform/AttributedString.h"

#include <QTextEdit>

namespace quillon {

// Multi-line editor of formatted text (a rule's description). Fonts, text
// colours and underlines are shown; every character keeps the attributes it
// was given, archived ones we do not interpret included, and typed or pasted
// text takes those of the text before it. Tab moves the focus.
class AttributedTextView : public QTextEdit
{
    Q_OBJECT

public:
    explicit AttributedTextView(QWidget *parent = nullptr);
    ~AttributedTextView() override;

    AttributedString attributedString() const;
    // Replaces the whole text; the cursor goes to the start and the undo
    // history is cleared. Sends no textEdited.
    void setAttributedString(const AttributedString &text);

Q_SIGNALS:
    // The user changed the text (typing, paste, cut, undo).
    void textEdited();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool programmatic_ = false;
};

} // namespace quillon
