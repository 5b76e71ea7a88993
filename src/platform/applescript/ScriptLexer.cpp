/*
 * Turns script source into one flat vector of tokens in a single pass, ahead of parsing. lex()
 * walks the UTF-16 text with one index, skipping blanks, comments and line continuations. Every
 * token except the final End goes through a push helper, which reports the scanned source and any
 * growth of the vector to the CompileBudget before storing it. Words become keywords by
 * lower-casing their ASCII characters and probing a hash table built once from the list in
 * ScriptLexer.h. A lexical error fills the LexError and returns an empty vector; a budget stop
 * escapes as a CompileStop carrying the range of the token being pushed.
 */
#include "platform/applescript/ScriptLexer.h"

#include "platform/applescript/ScriptBudget.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace quillon::applescript {

namespace {

// Open-addressing table of the keywords, hashed by their lower-case bytes.
struct KeywordTable
{
    // A power of two, so `& (kSize - 1)` wraps an index into range; the table is kept far larger
    // than the keyword list so probe chains stay short.
    static constexpr std::uint32_t kSize = 1024;
    struct Slot
    {
        // Views the string literals of the keyword list, which live for the whole program, so no
        // copy is needed.
        std::string_view word;
        // Kw::None marks an empty slot; both probe loops stop on it.
        Kw kw = Kw::None;
    };
    Slot slots[kSize];

    // FNV-1a over the bytes; the bytes must already be lower case, both at insertion and at
    // lookup, for a word to be found.
    static std::uint32_t hash(const char *s, size_t n)
    {
        std::uint32_t h = 2166136261u;
        for (size_t i = 0; i < n; ++i)
            h = (h ^ std::uint8_t(s[i])) * 16777619u;
        return h;
    }
    void insert(std::string_view word, Kw kw)
    {
        std::uint32_t i = hash(word.data(), word.size()) & (kSize - 1);
        // Linear probing: a colliding word takes the next free slot, wrapping from the end back to
        // slot 0.
        while (slots[i].kw != Kw::None)
            i = (i + 1) & (kSize - 1);
        slots[i] = {word, kw};
    }
    // `s` need not be null-terminated; only its first `n` bytes are hashed and compared, and the
    // length is checked before the bytes.
    Kw find(const char *s, size_t n) const
    {
        std::uint32_t i = hash(s, n) & (kSize - 1);
        while (slots[i].kw != Kw::None) {
            if (slots[i].word.size() == n && std::memcmp(slots[i].word.data(), s, n) == 0)
                return slots[i].kw;
            i = (i + 1) & (kSize - 1);
        }
        return Kw::None;
    }
};

const KeywordTable &keywordTable()
{
    // Built on first use and shared afterwards; C++ runs the initializer of a function-local
    // static only once, even when several threads get here at the same time.
    static const KeywordTable table = [] {
        KeywordTable t;
// Each keyword of QUILLON_AS_KEYWORDS becomes one insert call, so the table and the Kw enum come
// from one list.
#define QUILLON_AS_KW_MAP(id, word) t.insert(std::string_view(word), Kw::id);
        QUILLON_AS_KEYWORDS(QUILLON_AS_KW_MAP)
#undef QUILLON_AS_KW_MAP
        return t;
    }();
    return table;
}

Kw lookupKeyword(QStringView word)
{
    char buf[24];
    // A word of 24 or more characters is never a keyword, so the buffer cannot overflow.
    if (word.size() >= qsizetype(sizeof buf))
        return Kw::None;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        // A non-ASCII character anywhere rules out a keyword, since every keyword is ASCII.
        if (c >= 128)
            return Kw::None;
        // Folds only A–Z, so "Repeat" and "REPEAT" both look up as "repeat".
        buf[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c);
    }
    return keywordTable().find(buf, size_t(word.size()));
}

bool isIdentStart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
    // Outside ASCII, any Unicode letter may start a name; digits never can, so "2x" lexes as a
    // number followed by a word.
    return c.isLetter();
}

bool isIdentPart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    // Non-spacing marks are allowed so that a letter followed by a combining accent stays one
    // name.
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

bool isApostrophe(QChar c) { return c == QLatin1Char('\'') || c.unicode() == 0x2019; }

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029;
}

// `lower` must be all lower case: only A–Z in `word` are folded, and the lengths must match
// exactly, so "St" matches "st" but "sts" does not.
bool equalsAscii(QStringView word, const char *lower)
{
    qsizetype i = 0;
    for (; lower[i]; ++i) {
        if (i >= word.size())
            return false;
        char16_t c = word[i].unicode();
        if (c >= 'A' && c <= 'Z')
            c += 32;
        if (c != char16_t(lower[i]))
            return false;
    }
    return i == word.size();
}

} // namespace

bool isSoftKeyword(Kw kw)
{
    switch (kw) {
    // Kw::None counts as soft, so an ordinary identifier is accepted wherever a soft word is.
    case Kw::None:
    case Kw::After: case Kw::Alias: case Kw::Ascii: case Kw::Back: case Kw::Before: case Kw::Begin:
    case Kw::Case: case Kw::Choose: case Kw::Clipboard: case Kw::Close: case Kw::Come: case Kw::Contained:
    case Kw::Contents: case Kw::Count: case Kw::Current: case Kw::Date: case Kw::Delay: case Kw::Delimiters:
    case Kw::Diacriticals: case Kw::Disk: case Kw::Display: case Kw::Do: case Kw::Down: case Kw::Equal:
    case Kw::Expansion: case Kw::File: case Kw::Folder: case Kw::Form: case Kw::Front: case Kw::Given:
    case Kw::Greater: case Kw::Hyphens: case Kw::Id: case Kw::Info: case Kw::Launch: case Kw::Length:
    case Kw::Less: case Kw::Load: case Kw::Middle: case Kw::Mount: case Kw::Nearest: case Kw::Numeric:
    case Kw::Offset: case Kw::Open: case Kw::Partial: case Kw::Path: case Kw::Posix: case Kw::Punctuation:
    case Kw::Quit: case Kw::Quoted: case Kw::Random: case Kw::Read: case Kw::Responses: case Kw::Rest:
    case Kw::Reverse: case Kw::Round: case Kw::Rounding: case Kw::Run: case Kw::Say: case Kw::School:
    case Kw::Script: case Kw::Seconds: case Kw::Some: case Kw::Start: case Kw::Store: case Kw::Strings:
    case Kw::System: case Kw::Taught: case Kw::Than: case Kw::Timeout: case Kw::Toward:
    case Kw::Transaction: case Kw::Unicode: case Kw::Up: case Kw::Value: case Kw::White: case Kw::Write:
    case Kw::Zero: case Kw::Beep: case Kw::Activate:
        return true;
    default:
        return false;
    }
}

// Positions and lengths are UTF-16 offsets into `src`; a CR LF pair counts as a single line break.
std::vector<Token> lex(QStringView src, LexError &error, CompileBudget &budget)
{
    std::vector<Token> out;
    const qsizetype n = src.size();
    qsizetype i = 0;
    // Reset to zero by every ")" or "}" at depth zero instead of going negative, so a stray closer
    // cannot hide later line breaks.
    int depth = 0;   // () and {} nesting: line breaks inside do not end statements

    auto fail = [&](int number, const QString &message, qsizetype pos, qsizetype len) {
        error.failed = true;
        error.number = number;
        error.message = message;
        error.pos = int(pos);
        error.len = int(len);
        // Returns an empty vector so that each error path can `return fail(...)`; the caller goes
        // by `error.failed`.
        return std::vector<Token>();
    };
    qsizetype scanned = 0;   // source already reported to the budget
    auto push = [&](Tok type, qsizetype pos, qsizetype len) -> Token & {
        try {
            // Charges everything from the end of the last token up to the end of this one, so
            // skipped blanks, comments and dropped "the" words are paid for with the next token.
            budget.work(std::max<qsizetype>(0, pos + len - scanned));
            // Grown by doubling from a size that does not depend on the
            // source, so that texts of one shape are charged alike; while
            // it grows, the old storage and the new are both held.
            if (out.size() == out.capacity()) {
                // The first growth reserves 256 tokens and each later one doubles; only the added
                // slots are charged, e.g. 256 to 512 charges 256 * sizeof(Token).
                const size_t grown = std::max<size_t>(256, 2 * out.capacity());
                budget.charge(std::int64_t((grown - out.capacity()) * sizeof(Token)));
                out.reserve(grown);
            }
        } catch (CompileStop &stop) {
            // Stamps the stop with the range of the token that crossed the budget, then rethrows
            // it to lex()'s caller.
            stop.pos = int(pos);
            stop.len = int(len);
            throw;
        }
        scanned = pos + len;
        Token t;
        t.type = type;
        t.pos = int(pos);
        t.len = int(len);
        out.push_back(t);
        // The reference stays valid only until the next push, which may reallocate; callers fill
        // in its extra fields straight away.
        return out.back();
    };
    auto pushNewline = [&](qsizetype pos) {
        // Only one Newline is kept between statements: none before the first token, none after
        // another Newline, and none inside brackets.
        if (depth > 0 || out.empty() || out.back().type == Tok::Newline)
            return;
        push(Tok::Newline, pos, 1);
    };

    while (i < n) {
        const QChar c = src[i];
        const char16_t u = c.unicode();
        if (u == ' ' || u == '\t' || u == '\f' || u == 0xA0 || u == 0xFEFF) {
            ++i;
            continue;
        }
        if (isLineBreak(c)) {
            pushNewline(i);
            // Treats CR LF as one break, so Windows line endings yield one Newline.
            if (u == '\r' && i + 1 < n && src[i + 1] == QLatin1Char('\n'))
                ++i;
            ++i;
            continue;
        }
        if (u == 0xAC) {   // ¬ continues the statement on the next line
            ++i;
            // After the continuation mark only spaces and tabs are skipped, then at most one line
            // break; a Newline for that break is never pushed, so the statement goes on.
            while (i < n && (src[i] == QLatin1Char(' ') || src[i] == QLatin1Char('\t')))
                ++i;
            if (i < n && isLineBreak(src[i])) {
                if (src[i] == QLatin1Char('\r') && i + 1 < n && src[i + 1] == QLatin1Char('\n'))
                    ++i;
                ++i;
            }
            continue;
        }
        // A line comment runs up to the line break but leaves it unread, so the break still ends
        // the statement.
        if ((u == '-' && i + 1 < n && src[i + 1] == QLatin1Char('-')) || u == '#') {
            const char16_t *d = src.utf16();
            while (i < n && d[i] != '\n' && d[i] != '\r' && d[i] != 0x2028 && d[i] != 0x2029)
                ++i;
            continue;
        }
        if (u == '(' && i + 1 < n && src[i + 1] == QLatin1Char('*')) {
            const qsizetype start = i;
            // Block comments nest: "(* a (* b *) c *)" closes only at the last "*)". Quotes inside
            // a comment are not special.
            int nesting = 0;
            while (i < n) {
                if (src[i] == QLatin1Char('(') && i + 1 < n && src[i + 1] == QLatin1Char('*')) {
                    ++nesting;
                    i += 2;
                } else if (src[i] == QLatin1Char('*') && i + 1 < n && src[i + 1] == QLatin1Char(')')) {
                    --nesting;
                    i += 2;
                    if (nesting == 0)
                        break;
                } else {
                    ++i;
                }
            }
            if (nesting != 0)
                return fail(-2741, QStringLiteral("Expected “*)” but found end of script."), start, 2);
            continue;
        }
        if (u == '"' || u == 0x201C) {
            // Straight quotes close with a straight quote; a curly opening quote needs the curly
            // closing one.
            const char16_t close = u == '"' ? u'"' : char16_t(0x201D);
            const qsizetype start = i++;
            bool escape = false;
            while (i < n && src[i].unicode() != close) {
                // Backslash escapes exist only in straight-quoted texts; inside curly quotes a
                // backslash is an ordinary character.
                if (src[i] == QLatin1Char('\\') && close == u'"') {
                    if (i + 1 >= n)
                        break;
                    const char16_t e = src[i + 1].unicode();
                    // Only \", \\, \n, \r and \t are accepted here; they are checked but left
                    // undecoded, and hasEscape tells later stages to decode them.
                    if (e != '"' && e != '\\' && e != 'n' && e != 'r' && e != 't')
                        return fail(-2740, QStringLiteral("Unknown escape “\\%1” in a text.").arg(src[i + 1]), i, 2);
                    escape = true;
                    i += 2;
                    continue;
                }
                ++i;
            }
            if (i >= n)
                return fail(-2741, QStringLiteral("Expected “\"” but found end of script."), start, n - start);
            ++i;
            // The token covers both quotes; innerPos and innerLen cover only the content, e.g.
            // "ab" at 10 gives pos 10, len 4, innerPos 11, innerLen 2.
            Token &t = push(Tok::String, start, i - start);
            t.innerPos = int(start + 1);
            t.innerLen = int(i - start - 2);
            t.hasEscape = escape;
            continue;
        }
        if (u == '|') {
            const qsizetype start = i++;
            while (i < n && src[i] != QLatin1Char('|') && !isLineBreak(src[i]))
                ++i;
            // An empty "||" is rejected, as is a bar left open at the end of its line.
            if (i >= n || src[i] != QLatin1Char('|') || i == start + 1)
                return fail(-2740, QStringLiteral("A “|” must be closed on the same line around a name."), start, i - start);
            ++i;
            Token &t = push(Tok::BarWord, start, i - start);
            t.innerPos = int(start + 1);
            t.innerLen = int(i - start - 2);
            continue;
        }
        if (u == 0xAB) {   // «...»
            const qsizetype start = i++;
            // A chevron token must close on the line it starts on; its content is kept raw through
            // innerPos and innerLen.
            while (i < n && src[i].unicode() != 0xBB && !isLineBreak(src[i]))
                ++i;
            if (i >= n || src[i].unicode() != 0xBB)
                return fail(-2741, QStringLiteral("Expected “»” but found end of line."), start, i - start);
            ++i;
            Token &t = push(Tok::Chevron, start, i - start);
            t.innerPos = int(start + 1);
            t.innerLen = int(i - start - 2);
            continue;
        }
        // A number may start with a digit or with "." followed by a digit; a leading minus is
        // lexed as its own Minus token.
        if (isDigit(c) || (u == '.' && i + 1 < n && isDigit(src[i + 1]))) {
            const qsizetype start = i;
            bool isInt = true;
            while (i < n && isDigit(src[i]))
                ++i;
            if (i < n && src[i] == QLatin1Char('.') && i + 1 < n && isDigit(src[i + 1])) {
                isInt = false;
                ++i;
                while (i < n && isDigit(src[i]))
                    ++i;
            } else if (i < n && src[i] == QLatin1Char('.') && !(i + 1 < n && isIdentStart(src[i + 1]))) {
                isInt = false;   // "2." is a real
                ++i;
            }
            if (i < n && (src[i] == QLatin1Char('e') || src[i] == QLatin1Char('E'))) {
                qsizetype j = i + 1;
                if (j < n && (src[j] == QLatin1Char('+') || src[j] == QLatin1Char('-')))
                    ++j;
                // The exponent is taken only if digits follow the optional sign; in "3e" or "3e+"
                // the "e" is left to be lexed as a word.
                if (j < n && isDigit(src[j])) {
                    isInt = false;
                    i = j;
                    while (i < n && isDigit(src[i]))
                        ++i;
                }
            }
            const QStringView text = src.mid(start, i - start);
            // Ordinals: 1st, 2nd, 3rd, 4th
            if (isInt && i + 1 < n && isIdentStart(src[i])) {
                qsizetype j = i;
                while (j < n && isIdentPart(src[j]))
                    ++j;
                const QStringView suffix = src.mid(i, j - i);
                if (equalsAscii(suffix, "st") || equalsAscii(suffix, "nd") || equalsAscii(suffix, "rd")
                    || equalsAscii(suffix, "th")) {
                    Token &t = push(Tok::Ordinal, start, j - start);
                    t.integer = text.toLongLong();
                    t.isInteger = true;
                    i = j;
                    continue;
                }
            }
            Token &t = push(Tok::Number, start, i - start);
            bool ok = false;
            const QByteArray latin = text.toLatin1();
            if (isInt) {
                const qlonglong v = latin.toLongLong(&ok);
                // Integers above 536870911, or too long for toLongLong, fall through and are
                // stored as reals, e.g. "600000000" gives a real Number.
                if (ok && v <= 536870911) {
                    t.isInteger = true;
                    t.integer = v;
                    continue;
                }
            }
            t.number = latin.toDouble(&ok);
            continue;
        }
        if (isIdentStart(c)) {
            const qsizetype start = i;
            const char16_t *d = src.utf16();
            // Fast path for ASCII; only code units from 128 up go through isIdentPart.
            while (i < n && ((d[i] >= 'a' && d[i] <= 'z') || (d[i] >= 'A' && d[i] <= 'Z') || (d[i] >= '0' && d[i] <= '9')
                             || d[i] == '_' || (d[i] >= 128 && isIdentPart(QChar(d[i])))))
                ++i;
            const QStringView word = src.mid(start, i - start);
            // isn't, doesn't
            if (i + 1 < n && isApostrophe(src[i]) && (src[i + 1] == QLatin1Char('t') || src[i + 1] == QLatin1Char('T'))
                && (i + 2 >= n || !isIdentPart(src[i + 2]))) {
                // Only isn't and doesn't are contractions; after any other word, an apostrophe
                // followed by "t" reaches the operator switch and fails as an unknown token.
                if (equalsAscii(word, "isn") || equalsAscii(word, "doesn")) {
                    Token &t = push(Tok::Word, start, i + 2 - start);
                    t.kw = equalsAscii(word, "isn") ? Kw::IsNt : Kw::DoesNt;
                    i += 2;
                    continue;
                }
            }
            const Kw kw = lookupKeyword(word);
            // "the" is dropped without a token; its source is charged with the next push.
            if (kw == Kw::The)
                continue;
            Token &t = push(Tok::Word, start, i - start);
            t.kw = kw;
            continue;
        }
        if (isApostrophe(c) && i + 1 < n && (src[i + 1] == QLatin1Char('s') || src[i + 1] == QLatin1Char('S'))
            && (i + 2 >= n || !isIdentPart(src[i + 2]))) {
            push(Tok::Possessive, i, 2);
            i += 2;
            continue;
        }
        Tok type = Tok::End;
        qsizetype len = 1;
        switch (u) {
        case '(': type = Tok::LParen; ++depth; break;
        case ')': type = Tok::RParen; depth = depth > 0 ? depth - 1 : 0; break;
        case '{': type = Tok::LBrace; ++depth; break;
        case '}': type = Tok::RBrace; depth = depth > 0 ? depth - 1 : 0; break;
        case ',': type = Tok::Comma; break;
        case ':': type = Tok::Colon; break;
        case '&': type = Tok::Amp; break;
        case '+': type = Tok::Plus; break;
        case '-': type = Tok::Minus; break;
        case '*': type = Tok::Star; break;
        case '/': type = Tok::Slash; break;
        case 0xF7: type = Tok::Slash; break;   // ÷
        case '^': type = Tok::Caret; break;
        case '=': type = Tok::Eq; break;
        case 0x2260: type = Tok::Ne; break;     // ≠
        case 0x2264: type = Tok::Le; break;     // ≤
        case 0x2265: type = Tok::Ge; break;     // ≥
        case '<':
            type = Tok::Lt;
            if (i + 1 < n && src[i + 1] == QLatin1Char('=')) {
                type = Tok::Le;
                len = 2;
            }
            break;
        case '>':
            type = Tok::Gt;
            if (i + 1 < n && src[i + 1] == QLatin1Char('=')) {
                type = Tok::Ge;
                len = 2;
            }
            break;
        default:
            break;
        }
        // Any character left unmatched by the switch is an error at that character.
        if (type == Tok::End)
            return fail(-2740, QStringLiteral("Unknown token “%1”.").arg(c), i, 1);
        push(type, i, len);
        i += len;
    }
    // Ends the last statement with a Newline unless brackets are still open or the token list is
    // empty.
    pushNewline(n);
    Token end;
    end.type = Tok::End;
    end.pos = int(n);
    end.len = 0;
    // The End token is added directly, without push, so it is never charged to the budget.
    out.push_back(end);
    return out;
}

} // namespace quillon::applescript
