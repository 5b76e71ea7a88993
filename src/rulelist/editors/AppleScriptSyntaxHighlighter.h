#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace quillon {

// Colours AppleScript source: reserved words, "--" and "#" line comments,
// "(* ... *)" block comments (nested, across lines) and text literals
// (across lines too). A line's state carries what is still open at its end.
class AppleScriptSyntaxHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    // Block states: 0 nothing open; 1 to kMaxCommentDepth the depth of open
    // block comments; or an open text literal of one of the two quote kinds.
    static constexpr int kMaxCommentDepth = 0xFFFF;
    static constexpr int kInsideText = 0x10000;         // "..."
    static constexpr int kInsideCurlyText = 0x10001;    // “...”

    explicit AppleScriptSyntaxHighlighter(QTextDocument *document);

    // Light colours for a dark background; colours the text again on a change.
    void setDarkBackground(bool dark);
    bool darkBackground() const { return dark_; }

    const QTextCharFormat &keywordFormat() const { return keywordFormat_; }
    const QTextCharFormat &commentFormat() const { return commentFormat_; }
    const QTextCharFormat &textFormat() const { return textFormat_; }

    static bool isKeyword(QStringView word);

protected:
    void highlightBlock(const QString &text) override;

private:
    void chooseColors();

    bool dark_ = false;
    QTextCharFormat keywordFormat_;
    QTextCharFormat commentFormat_;
    QTextCharFormat textFormat_;
};

} // namespace quillon
