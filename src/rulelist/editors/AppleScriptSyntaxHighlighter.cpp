/*
 * Colours AppleScript code one line at a time, carrying open block comments and text literals to
 * the next line through the block state. Each line first finishes any literal left open, then
 * scans left to right. Line comments take the rest of the line, block comments nest by depth,
 * literals use straight or curly quotes, bar-quoted names are skipped, and runs of word characters
 * are looked up in a sorted keyword table. Changing the background flag rebuilds the three colours
 * and recolours the document.
 */
#include "rulelist/editors/AppleScriptSyntaxHighlighter.h"

#include <QColor>
#include <QFont>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace quillon {

namespace {

// The language's reserved words, lower case and sorted.
constexpr std::u16string_view kKeywords[] = {
    u"about", u"above", u"after", u"against", u"and", u"apart", u"around", u"as", u"aside", u"at", u"back",
    u"before", u"beginning", u"behind", u"below", u"beneath", u"beside", u"between", u"but", u"by",
    u"considering", u"contain", u"contains", u"continue", u"copy", u"div", u"does", u"eighth", u"else", u"end",
    u"equal", u"equals", u"error", u"every", u"exit", u"false", u"fifth", u"first", u"for", u"fourth", u"from",
    u"front", u"get", u"given", u"global", u"if", u"ignoring", u"in", u"instead", u"into", u"is", u"it",
    u"its", u"last", u"local", u"log", u"me", u"middle", u"mod", u"my", u"ninth", u"not", u"of", u"on",
    u"onto", u"or", u"out", u"over", u"prop", u"property", u"put", u"ref", u"reference", u"repeat", u"return",
    u"returning", u"script", u"second", u"set", u"seventh", u"since", u"sixth", u"some", u"tell", u"tenth",
    u"that", u"the", u"then", u"third", u"through", u"thru", u"timeout", u"times", u"to", u"transaction",
    u"true", u"try", u"until", u"where", u"while", u"whose", u"with", u"without",
};

// Letters, digits and underscore make up a word; any other character ends one.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool startsAt(const QString &text, qsizetype i, char16_t a, char16_t b)
{
    // The bound check lets callers test at the last character of a line without reading past it.
    return i + 1 < text.size() && text[i].unicode() == a && text[i + 1].unicode() == b;
}

} // namespace

AppleScriptSyntaxHighlighter::AppleScriptSyntaxHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    keywordFormat_.setFontWeight(QFont::Bold);
    commentFormat_.setFontItalic(true);
    chooseColors();
}

void AppleScriptSyntaxHighlighter::setDarkBackground(bool dark)
{
    // Returning on an unchanged flag avoids recolouring the whole document.
    if (dark == dark_)
        return;
    dark_ = dark;
    chooseColors();
    rehighlight();
}

void AppleScriptSyntaxHighlighter::chooseColors()
{
    keywordFormat_.setForeground(dark_ ? QColor(0x8A, 0xB4, 0xF8) : QColor(0x1F, 0x3A, 0x93));
    commentFormat_.setForeground(dark_ ? QColor(0xA0, 0xA8, 0xB0) : QColor(0x6A, 0x73, 0x7D));
    textFormat_.setForeground(dark_ ? QColor(0x7E, 0xD3, 0x8F) : QColor(0x1A, 0x7F, 0x37));
}

bool AppleScriptSyntaxHighlighter::isKeyword(QStringView word)
{
    // No table word is longer than 16 characters and every one is ASCII, so longer or non-ASCII
    // words are rejected before any lookup.
    if (word.isEmpty() || word.size() > 16)
        return false;
    std::u16string lower;
    for (QChar c : word) {
        if (c.unicode() >= 0x80)
            return false;
        lower.push_back(c.toLower().unicode());
    }
    // The table must stay sorted and in lower case for this binary search. Example: "Tell" lowers
    // to "tell" and is found.
    return std::binary_search(std::begin(kKeywords), std::end(kKeywords), std::u16string_view(lower));
}

void AppleScriptSyntaxHighlighter::highlightBlock(const QString &text)
{
    const qsizetype n = text.size();
    // The first line has a previous state of -1, which is read here as nothing open.
    int state = std::max(previousBlockState(), 0);
    qsizetype i = 0;

    // What the previous line left open continues here.
    if (state == kInsideText || state == kInsideCurlyText) {
        const char16_t close = state == kInsideText ? u'"' : char16_t(0x201D);
        qsizetype j = 0;
        // Only straight quotes honour a backslash escape. In "a\"b" the pair \" is stepped over as
        // one unit, so the literal ends at the final quote.
        while (j < n && text[j].unicode() != close)
            j += (close == u'"' && text[j] == QLatin1Char('\\') && j + 1 < n) ? 2 : 1;
        if (j >= n) {
            setFormat(0, int(n), textFormat_);
            setCurrentBlockState(state);
            return;
        }
        setFormat(0, int(j + 1), textFormat_);
        i = j + 1;
        state = 0;
    }

    // A comment carried in from the previous line starts at column 0.
    qsizetype commentStart = 0;
    while (i < n) {
        if (state > 0) {
            // Inside a block comment: only its own marks count.
            if (startsAt(text, i, u'(', u'*')) {
                // Depth is capped at kMaxCommentDepth so it never reaches the text-literal states
                // that lie above it.
                state = std::min(state + 1, kMaxCommentDepth);
                i += 2;
            } else if (startsAt(text, i, u'*', u')')) {
                i += 2;
                // Example: in "(* a (* b *) c *)" the depth goes 1, 2, 1, 0, and only the final
                // close colours the whole span.
                if (--state == 0)
                    setFormat(int(commentStart), int(i - commentStart), commentFormat_);
            } else {
                ++i;
            }
            continue;
        }
        const QChar c = text[i];
        if (startsAt(text, i, u'-', u'-') || c == QLatin1Char('#')) {
            setFormat(int(i), int(n - i), commentFormat_);
            i = n;
        } else if (startsAt(text, i, u'(', u'*')) {
            commentStart = i;
            state = 1;
            i += 2;
        } else if (c == QLatin1Char('"') || c.unicode() == 0x201C) {
            const char16_t close = c == QLatin1Char('"') ? u'"' : char16_t(0x201D);
            qsizetype j = i + 1;
            while (j < n && text[j].unicode() != close)
                j += (close == u'"' && text[j] == QLatin1Char('\\') && j + 1 < n) ? 2 : 1;
            if (j >= n) {
                setFormat(int(i), int(n - i), textFormat_);
                setCurrentBlockState(close == u'"' ? kInsideText : kInsideCurlyText);
                return;
            }
            setFormat(int(i), int(j + 1 - i), textFormat_);
            i = j + 1;
        } else if (c == QLatin1Char('|')) {
            // A name between bars is never a reserved word.
            const qsizetype close = text.indexOf(QLatin1Char('|'), i + 1);
            // An unclosed bar skips the rest of the line; unlike a literal, it leaves no state for
            // the next line.
            i = close < 0 ? n : close + 1;
        } else if (isWordChar(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(text[j]))
                ++j;
            if (isKeyword(QStringView(text).mid(i, j - i)))
                setFormat(int(i), int(j - i), keywordFormat_);
            i = j;
        } else {
            ++i;
        }
    }
    // A block comment still open at the end of the line is coloured to the end, and its depth
    // becomes this line's state.
    if (state > 0)
        setFormat(int(commentStart), int(n - commentStart), commentFormat_);
    setCurrentBlockState(state);
}

} // namespace quillon
