#include "platform/applescript/ScriptText.h"

#include "platform/applescript/ScriptAst.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace quillon::applescript::text {

namespace {

// Break iterators are costly to create: one of each per thread, reused.
icu::BreakIterator *iterator(bool wordIterator)
{
    thread_local std::unique_ptr<icu::BreakIterator> characterIt, wordIt;
    std::unique_ptr<icu::BreakIterator> &slot = wordIterator ? wordIt : characterIt;
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(wordIterator ? icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status)
                                : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            slot.reset();
    }
    return slot.get();
}

// Every code unit below U+0300 is a cluster on its own, but CR LF.
bool simpleClusters(QStringView s)
{
    const char16_t *d = s.utf16();
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (d[i] >= 0x300)
            return false;
        if (d[i] == '\r' && i + 1 < s.size() && d[i + 1] == '\n')
            return false;
    }
    return true;
}

bool isHyphen(char32_t c)
{
    return c == 0x2D || c == 0x2010 || c == 0x2011 || c == 0x00AD || c == 0x2043;
}

bool simpleAttributes(std::uint32_t considered)
{
    constexpr std::uint32_t needed = AttrDiacriticals | AttrHyphens | AttrPunctuation | AttrWhiteSpace;
    return (considered & needed) == needed && !(considered & AttrNumericStrings);
}

Qt::CaseSensitivity caseOf(std::uint32_t considered)
{
    return (considered & AttrCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// Text reduced by the ignored attributes; begin/end give the source range of
// each folded code unit.
struct Folded
{
    QString text;
    std::vector<qsizetype> begin, end;
};

void appendFolded(Folded &f, char32_t cp, qsizetype b, qsizetype e, std::uint32_t considered)
{
    if (!(considered & AttrHyphens) && isHyphen(cp))
        return;
    if (!(considered & AttrPunctuation) && !isHyphen(cp) && (QChar::isPunct(cp) || cp == '`'))
        return;
    if (!(considered & AttrWhiteSpace) && QChar::isSpace(cp))
        return;
    if (!(considered & AttrCase))
        cp = QChar::toCaseFolded(cp);
    auto push = [&](char32_t c) {
        if (QChar::requiresSurrogates(c)) {
            f.text += QChar(QChar::highSurrogate(c));
            f.text += QChar(QChar::lowSurrogate(c));
            f.begin.push_back(b);
            f.begin.push_back(b);
            f.end.push_back(e);
            f.end.push_back(e);
        } else {
            f.text += QChar(char16_t(c));
            f.begin.push_back(b);
            f.end.push_back(e);
        }
    };
    push(cp);
}

Folded fold(QStringView s, std::uint32_t considered)
{
    Folded f;
    f.text.reserve(s.size());
    f.begin.reserve(size_t(s.size()));
    f.end.reserve(size_t(s.size()));
    const bool stripMarks = !(considered & AttrDiacriticals);
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype b = i;
        char32_t cp = s[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        ++i;
        if (stripMarks) {
            const QChar::Category cat = QChar::category(cp);
            if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
                continue;
            if (cp >= 0xC0) {
                const QString decomposed = s.mid(b, i - b).toString().normalized(QString::NormalizationForm_D);
                for (qsizetype k = 0; k < decomposed.size(); ++k) {
                    char32_t d = decomposed[k].unicode();
                    if (decomposed[k].isHighSurrogate() && k + 1 < decomposed.size()) {
                        d = QChar::surrogateToUcs4(decomposed[k], decomposed[k + 1]);
                        ++k;
                    }
                    const QChar::Category dc = QChar::category(d);
                    if (dc == QChar::Mark_NonSpacing || dc == QChar::Mark_SpacingCombining || dc == QChar::Mark_Enclosing)
                        continue;
                    appendFolded(f, d, b, i, considered);
                }
                continue;
            }
        }
        appendFolded(f, cp, b, i, considered);
    }
    return f;
}

// Compares digit runs by their value.
int naturalCompare(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ie = i, je = j;
            while (ie < a.size() && a[ie].isDigit())
                ++ie;
            while (je < b.size() && b[je].isDigit())
                ++je;
            qsizetype is = i, js = j;
            while (is < ie - 1 && a[is].digitValue() == 0)
                ++is;
            while (js < je - 1 && b[js].digitValue() == 0)
                ++js;
            if (ie - is != je - js)
                return ie - is < je - js ? -1 : 1;
            for (; is < ie; ++is, ++js)
                if (a[is].digitValue() != b[js].digitValue())
                    return a[is].digitValue() < b[js].digitValue() ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

qsizetype foldedFind(const Folded &hay, QStringView foldedNeedle, qsizetype from, qsizetype hayLength, qsizetype &length)
{
    if (foldedNeedle.isEmpty())
        return -1;
    const auto it = std::lower_bound(hay.begin.begin(), hay.begin.end(), from);
    const qsizetype k0 = qsizetype(it - hay.begin.begin());
    const qsizetype k = QStringView(hay.text).indexOf(foldedNeedle, k0, Qt::CaseSensitive);
    if (k < 0)
        return -1;
    const qsizetype start = hay.begin[size_t(k)];
    const qsizetype stop = hay.end[size_t(k + foldedNeedle.size() - 1)];
    Q_UNUSED(hayLength);
    length = stop - start;
    return start;
}

std::vector<Span> spansFromBoundaries(const std::vector<qsizetype> &b)
{
    std::vector<Span> out;
    out.reserve(b.size());
    for (size_t k = 1; k < b.size(); ++k)
        out.push_back({b[k - 1], b[k] - b[k - 1]});
    return out;
}

} // namespace

namespace {

// The cluster boundaries as ICU finds them; false when it cannot.
template <typename Boundaries>
bool icuGraphemeBoundaries(QStringView s, Boundaries &out)
{
    icu::BreakIterator *it = iterator(false);
    if (!it)
        return false;
    const icu::UnicodeString us(false, reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
    it->setText(us);
    for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next())
        out.push_back(p);
    it->setText(icu::UnicodeString());
    return true;
}

} // namespace

std::vector<qsizetype> graphemeBoundaries(QStringView s)
{
    std::vector<qsizetype> out;
    out.reserve(size_t(s.size()) + 1);
    if (!simpleClusters(s) && icuGraphemeBoundaries(s, out))
        return out;
    for (qsizetype i = 0; i <= s.size(); ++i)
        out.push_back(i);
    return out;
}

std::vector<std::int32_t> compactGraphemeBoundaries(QStringView s)
{
    std::vector<std::int32_t> out;
    if (!simpleClusters(s))
        icuGraphemeBoundaries(s, out);
    return out;
}

qsizetype characterCount(QStringView s)
{
    if (simpleClusters(s))
        return s.size();
    return qsizetype(graphemeBoundaries(s).size()) - 1;
}

std::vector<Span> characters(QStringView s)
{
    return spansFromBoundaries(graphemeBoundaries(s));
}

std::vector<Span> words(QStringView s)
{
    std::vector<Span> out;
    icu::BreakIterator *it = iterator(true);
    if (!it || s.isEmpty())
        return out;
    const icu::UnicodeString us(false, reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
    it->setText(us);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        if (it->getRuleStatus() != UBRK_WORD_NONE)
            out.push_back({start, end - start});
    }
    it->setText(icu::UnicodeString());
    return out;
}

std::vector<Span> paragraphs(QStringView s)
{
    std::vector<Span> out;
    if (s.isEmpty())
        return out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029) {
            out.push_back({start, i - start});
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    out.push_back({start, s.size() - start});
    return out;
}

std::vector<Span> textItems(QStringView s, const QStringList &delimiters, std::uint32_t considered)
{
    std::vector<Span> out;
    if (s.isEmpty())
        return out;
    QStringList delims;
    for (const QString &d : delimiters)
        if (!d.isEmpty())
            delims.push_back(d);
    if (delims.isEmpty())
        return characters(s);

    const bool simple = simpleAttributes(considered);
    Folded hay;
    QStringList foldedDelims;
    if (!simple) {
        hay = fold(s, considered);
        for (const QString &d : delims)
            foldedDelims.push_back(fold(d, considered).text);
    }
    qsizetype pos = 0;
    for (;;) {
        qsizetype best = -1, bestLen = 0;
        for (qsizetype k = 0; k < delims.size(); ++k) {
            qsizetype len = 0, at = -1;
            if (simple) {
                at = s.indexOf(delims[k], pos, caseOf(considered));
                len = delims[k].size();
            } else {
                at = foldedFind(hay, foldedDelims[k], pos, s.size(), len);
            }
            if (at >= 0 && (best < 0 || at < best || (at == best && len > bestLen))) {
                best = at;
                bestLen = len;
            }
        }
        if (best < 0 || bestLen == 0) {
            out.push_back({pos, s.size() - pos});
            return out;
        }
        out.push_back({pos, best - pos});
        pos = best + bestLen;
    }
}

int compare(QStringView a, QStringView b, std::uint32_t considered)
{
    if (simpleAttributes(considered)) {
        const int c = a.compare(b, caseOf(considered));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const Folded fa = fold(a, considered), fb = fold(b, considered);
    if (considered & AttrNumericStrings)
        return naturalCompare(fa.text, fb.text);
    const int c = QStringView(fa.text).compare(QStringView(fb.text), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool equals(QStringView a, QStringView b, std::uint32_t considered)
{
    if (simpleAttributes(considered)) {
        if ((considered & AttrCase) && a.size() != b.size())
            return false;
        return a.compare(b, caseOf(considered)) == 0;
    }
    return compare(a, b, considered) == 0;
}

bool contains(QStringView hay, QStringView needle, std::uint32_t considered)
{
    qsizetype len = 0;
    if (needle.isEmpty())
        return true;
    return find(hay, needle, 0, considered, len) >= 0;
}

bool startsWith(QStringView hay, QStringView needle, std::uint32_t considered)
{
    if (simpleAttributes(considered))
        return hay.startsWith(needle, caseOf(considered));
    const Folded fh = fold(hay, considered), fn = fold(needle, considered);
    return QStringView(fh.text).startsWith(fn.text);
}

bool endsWith(QStringView hay, QStringView needle, std::uint32_t considered)
{
    if (simpleAttributes(considered))
        return hay.endsWith(needle, caseOf(considered));
    const Folded fh = fold(hay, considered), fn = fold(needle, considered);
    return QStringView(fh.text).endsWith(fn.text);
}

qsizetype find(QStringView hay, QStringView needle, qsizetype from, std::uint32_t considered, qsizetype &length)
{
    if (needle.isEmpty())
        return -1;
    if (simpleAttributes(considered)) {
        length = needle.size();
        return hay.indexOf(needle, from, caseOf(considered));
    }
    const Folded fh = fold(hay, considered);
    const Folded fn = fold(needle, considered);
    return foldedFind(fh, fn.text, from, hay.size(), length);
}

qsizetype offset(QStringView needle, QStringView hay, std::uint32_t considered)
{
    qsizetype len = 0;
    const qsizetype at = find(hay, needle, 0, considered, len);
    if (at < 0)
        return 0;
    return characterCount(hay.left(at)) + 1;
}

namespace {
const char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};
} // namespace

char32_t fromMacRoman(int code)
{
    if (code < 128)
        return char32_t(code);
    return kMacRomanHigh[code - 128];
}

int toMacRoman(char32_t cp)
{
    if (cp < 128)
        return int(cp);
    for (int k = 0; k < 128; ++k)
        if (kMacRomanHigh[k] == cp)
            return k + 128;
    return -1;
}

} // namespace quillon::applescript::text
