#include "platform/applescript/ScriptText.h"

#include "platform/Ascii.h"
#include "platform/applescript/ScriptAst.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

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

// A break iterator set to a text for as long as this lives: the text it
// reads is a view that must not outlive the call, however the call ends.
class IteratorText
{
public:
    IteratorText(icu::BreakIterator &it, QStringView s)
        : it_(it), text_(false, reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()))
    {
        it_.setText(text_);
    }
    ~IteratorText() { it_.setText(icu::UnicodeString()); }
    IteratorText(const IteratorText &) = delete;
    IteratorText &operator=(const IteratorText &) = delete;

private:
    icu::BreakIterator &it_;
    icu::UnicodeString text_;
};

// Plain scans, compares and copies of long texts go in slices of this many
// code units, and report each to the budget.
constexpr qsizetype kSlice = qsizetype(1) << 16;
// What folding or taking apart one code unit costs against a plain scan.
constexpr qsizetype kCostlyUnit = 16;

// Every code unit below U+0300 is a cluster on its own, but CR LF.
bool simpleClusters(QStringView s, Budget &budget)
{
    const char16_t *d = s.utf16();
    for (qsizetype i = 0; i < s.size(); ++i) {
        if ((i & (kSlice - 1)) == 0)
            budget.work(kSlice);
        if (d[i] >= 0x300)
            return false;
        if (d[i] == '\r' && i + 1 < s.size() && d[i + 1] == '\n')
            return false;
    }
    return true;
}

// Code units of the code point at `i`.
qsizetype codePointLength(QStringView s, qsizetype i)
{
    return s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
}

// Qt's own search compares at most this many units at each position of the
// text, and a text this short at most its own length at each: there its work
// stays a small multiple of the text. Past both, its search can compare the
// whole needle at nearly every position.
constexpr qsizetype kShortNeedle = 5;
constexpr qsizetype kShortText = 500;

// The units of a text as Qt's case-insensitive search compares them: each
// folded on its own, but a low surrogate after a high one as the folded code
// point of the pair. Without folding, the units themselves.
template <bool Fold>
struct Units
{
    explicit Units(QStringView s) : d(s.utf16()) {}
    char32_t operator[](qsizetype i) const
    {
        const char16_t u = d[i];
        if constexpr (!Fold) {
            return u;
        } else {
            if (u < 0x80)
                return asciiLower(u);
            if (QChar::isLowSurrogate(u) && i > 0 && QChar::isHighSurrogate(d[i - 1]))
                return QChar::toCaseFolded(QChar::surrogateToUcs4(d[i - 1], u));
            return QChar::toCaseFolded(char32_t(u));
        }
    }
    const char16_t *d;
};

// Where a needle splits into the two halves the two-way search compares,
// and the period it shifts by.
struct Factorization
{
    qsizetype suffix = 0;   // first unit of the right half
    qsizetype period = 1;
    bool periodic = false;  // the left half repeats a period later
    // How far a window may move on, by the low byte of its last unit
    // (0: compare the window). Filled by factorize().
    std::array<qsizetype, 256> skip;
};

// The maximal suffix of the needle under one order of its units (`less`
// gives the order): its start minus one, and the period it has.
template <typename U, typename Less>
qsizetype maximalSuffix(const U &n, qsizetype len, Less less, qsizetype &period, Budget &budget)
{
    qsizetype ms = -1, j = 0, k = 1;
    period = 1;
    while (j + k < len) {
        budget.work(1);
        const char32_t a = n[j + k], b = n[ms + k];
        if (less(a, b)) {
            j += k;
            k = 1;
            period = j - ms;
        } else if (a == b) {
            if (k != period) {
                ++k;
            } else {
                j += period;
                k = 1;
            }
        } else {
            ms = j++;
            k = period = 1;
        }
    }
    return ms;
}

template <typename U>
Factorization factorize(const U &n, qsizetype len, Budget &budget)
{
    Factorization f;
    if (len < 3) {
        f.suffix = len - 1;
        f.period = 1;
    } else {
        qsizetype p1 = 1, p2 = 1;
        const qsizetype ms1 = maximalSuffix(n, len, std::less<char32_t>(), p1, budget);
        const qsizetype ms2 = maximalSuffix(n, len, std::greater<char32_t>(), p2, budget);
        f.suffix = (ms2 < ms1 ? ms1 : ms2) + 1;
        f.period = ms2 < ms1 ? p1 : p2;
    }
    f.periodic = true;
    for (qsizetype i = 0; i < f.suffix && f.periodic; ++i) {
        budget.work(1);
        f.periodic = n[i] == n[i + f.period];
    }
    if (!f.periodic)
        f.period = std::max(f.suffix, len - f.suffix) + 1;
    // A needle with no period takes the usual bad-character shifts. A
    // periodic one only moves its whole length past a unit whose low byte
    // none of its units has: the next window lies beyond all the last one
    // compared, so what the search remembered of it is not needed.
    f.skip.fill(len);
    for (qsizetype i = 0; i < len; ++i) {
        budget.work(1);
        f.skip[n[i] & 0xff] = f.periodic ? 0 : len - 1 - i;
    }
    return f;
}

// The two-way search: at most three compares for each unit of the text, with
// no storage, whatever the needle. Each window reports the compares it made,
// so a search of any length answers to the budget as it runs.
template <bool Fold>
qsizetype twoWay(QStringView hay, QStringView needle, qsizetype from, const Factorization &f, Budget &budget)
{
    const Units<Fold> h(hay), n(needle);
    const qsizetype len = needle.size(), last = hay.size() - len;
    const qsizetype suffix = f.suffix;
    qsizetype memory = 0;
    for (qsizetype j = from; j <= last;) {
        if (const qsizetype skip = f.skip[h[j + len - 1] & 0xff]) {
            budget.work(1);
            j += skip;
            memory = 0;
            continue;
        }
        qsizetype i = std::max(suffix, memory);
        const qsizetype rightFrom = i;
        while (i < len && n[i] == h[i + j])
            ++i;
        budget.work(i - rightFrom + 1);
        if (i < len) {
            j += i - suffix + 1;
            memory = 0;
            continue;
        }
        const qsizetype leftFrom = suffix - 1;
        i = leftFrom;
        while (i >= memory && n[i] == h[i + j])
            --i;
        budget.work(leftFrom - i + 1);
        if (i < memory)
            return j;
        j += f.period;
        memory = f.periodic ? len - f.period : 0;
    }
    return -1;
}

// A needle ready to be searched for, again and again.
class Pattern
{
public:
    Pattern(QStringView needle, Qt::CaseSensitivity cs) : needle_(needle), cs_(cs) {}

    qsizetype size() const { return needle_.size(); }

    // The first match at or after `from`.
    qsizetype indexIn(QStringView hay, qsizetype from, Budget &budget)
    {
        from = std::max<qsizetype>(from, 0);
        const qsizetype len = needle_.size();
        if (from > hay.size() - len)
            return -1;
        if (len <= kShortNeedle || hay.size() <= kShortText)
            return qtIndexIn(hay, from, budget);
        if (!factorization_)
            factorization_ = cs_ == Qt::CaseSensitive ? factorize(Units<false>(needle_), len, budget)
                                                      : factorize(Units<true>(needle_), len, budget);
        return cs_ == Qt::CaseSensitive ? twoWay<false>(hay, needle_, from, *factorization_, budget)
                                        : twoWay<true>(hay, needle_, from, *factorization_, budget);
    }

private:
    // Qt's search, slice by slice, charged as a compare of the whole needle
    // at each position.
    qsizetype qtIndexIn(QStringView hay, qsizetype from, Budget &budget) const
    {
        const qsizetype len = needle_.size();
        while (from <= hay.size() - len) {
            // A match that starts in this slice ends within the view.
            const qsizetype end = std::min(hay.size(), from + kSlice + len - 1);
            const qsizetype at = hay.left(end).indexOf(needle_, from, cs_);
            budget.work(((at >= 0 ? at + 1 : end - len + 1) - from) * len);
            if (at >= 0)
                return at;
            from += kSlice;
        }
        return -1;
    }

    QStringView needle_;
    Qt::CaseSensitivity cs_;
    std::optional<Factorization> factorization_;   // made at the first two-way search
};

qsizetype indexIn(QStringView hay, QStringView needle, qsizetype from, Qt::CaseSensitivity cs, Budget &budget)
{
    return Pattern(needle, cs).indexIn(hay, from, budget);
}

int sign(int c)
{
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Compares slice by slice; a slice never ends inside a surrogate pair of
// either text, so equal slices mean an equal start.
int compareIn(QStringView a, QStringView b, Qt::CaseSensitivity cs, Budget &budget)
{
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype at = 0;
    while (common - at > kSlice) {
        qsizetype end = at + kSlice;
        while (end < common && (a[end - 1].isHighSurrogate() || b[end - 1].isHighSurrogate()))
            ++end;
        budget.work(end - at);
        if (const int c = a.mid(at, end - at).compare(b.mid(at, end - at), cs))
            return sign(c);
        at = end;
    }
    budget.work(std::max(a.size(), b.size()) - at);
    return sign(a.mid(at).compare(b.mid(at), cs));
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

// Text reduced by the ignored attributes; with a map, `begin` gives where in
// the source each folded code unit comes from (the code point there).
// Its storage is charged to the budget while it lives.
class Folded
{
public:
    Folded() = default;
    Folded(Folded &&other) noexcept
        : text(std::move(other.text)), begin(std::move(other.begin)), source(other.source),
          budget_(std::exchange(other.budget_, nullptr)), charged_(std::exchange(other.charged_, 0)),
          room_(std::exchange(other.room_, 0))
    {
    }
    Folded &operator=(Folded &&other) noexcept
    {
        if (this != &other) {
            giveBack();
            text = std::move(other.text);
            begin = std::move(other.begin);
            source = other.source;
            budget_ = std::exchange(other.budget_, nullptr);
            charged_ = std::exchange(other.charged_, 0);
            room_ = std::exchange(other.room_, 0);
        }
        return *this;
    }
    ~Folded() { giveBack(); }

    // Room for `units` folded code units in all, charged before it is made.
    void makeRoom(qsizetype units, bool withMap, Budget &budget)
    {
        const std::int64_t unitBytes = std::int64_t(sizeof(char16_t) + (withMap ? sizeof(qsizetype) : 0));
        const std::int64_t bytes = std::int64_t(units - room_) * unitBytes;
        budget.reserve(bytes);
        budget_ = &budget;
        charged_ += bytes;
        room_ = units;
        text.reserve(units);
        if (withMap)
            begin.reserve(size_t(units));
    }
    qsizetype roomLeft() const { return room_ - text.size(); }
    // Where the source code point of folded unit k ends.
    qsizetype endOf(qsizetype k) const
    {
        const qsizetype b = begin[size_t(k)];
        return b + codePointLength(source, b);
    }

    QString text;
    std::vector<qsizetype> begin;
    QStringView source;

private:
    void giveBack()
    {
        if (budget_)
            budget_->release(charged_);
        budget_ = nullptr;
        charged_ = 0;
    }

    Budget *budget_ = nullptr;
    std::int64_t charged_ = 0;
    qsizetype room_ = 0;
};

void appendFolded(Folded &f, char32_t cp, qsizetype b, std::uint32_t considered, bool withMap)
{
    if (!(considered & AttrHyphens) && isHyphen(cp))
        return;
    if (!(considered & AttrPunctuation) && !isHyphen(cp) && (QChar::isPunct(cp) || cp == '`'))
        return;
    if (!(considered & AttrWhiteSpace) && QChar::isSpace(cp))
        return;
    if (!(considered & AttrCase))
        cp = QChar::toCaseFolded(cp);
    if (QChar::requiresSurrogates(cp)) {
        f.text += QChar(QChar::highSurrogate(cp));
        f.text += QChar(QChar::lowSurrogate(cp));
        if (withMap) {
            f.begin.push_back(b);
            f.begin.push_back(b);
        }
    } else {
        f.text += QChar(char16_t(cp));
        if (withMap)
            f.begin.push_back(b);
    }
}

// The map is needed only to find matches back in the source.
Folded fold(QStringView s, std::uint32_t considered, Budget &budget, bool withMap)
{
    Folded f;
    f.source = s;
    // Most texts fold to at most their own length; a code point that
    // decomposes into several (Hangul syllables) may need more room.
    constexpr qsizetype kMostPerCodePoint = 8;
    f.makeRoom(s.size() + kMostPerCodePoint, withMap, budget);
    const bool stripMarks = !(considered & AttrDiacriticals);
    qsizetype i = 0;
    while (i < s.size()) {
        budget.work(kCostlyUnit);
        if (f.roomLeft() < kMostPerCodePoint)
            f.makeRoom(f.text.size() + std::max<qsizetype>((s.size() - i) / 2, 4 * kMostPerCodePoint), withMap, budget);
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
                    appendFolded(f, d, b, considered, withMap);
                }
                continue;
            }
        }
        appendFolded(f, cp, b, considered, withMap);
    }
    return f;
}

// Compares digit runs by their value.
int naturalCompare(QStringView a, QStringView b, Budget &budget)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        budget.work(1);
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

// The first folded unit that comes from at or after `from` in the source.
qsizetype foldedIndex(const Folded &hay, qsizetype from)
{
    return qsizetype(std::lower_bound(hay.begin.begin(), hay.begin.end(), from) - hay.begin.begin());
}

// A match found in the folded text, as a range of the source.
Span sourceSpan(const Folded &hay, qsizetype k, qsizetype foldedLength)
{
    const qsizetype start = hay.begin[size_t(k)];
    return {start, hay.endOf(k + foldedLength - 1) - start};
}

// The first match of a folded needle at or after index `k` of the folded
// text: its index there (-1 when none), and in `found` its source range.
qsizetype foldedMatch(const Folded &hay, Pattern &foldedNeedle, qsizetype k, Span &found, Budget &budget)
{
    if (foldedNeedle.size() == 0)
        return -1;
    const qsizetype at = foldedNeedle.indexIn(hay.text, k, budget);
    if (at >= 0)
        found = sourceSpan(hay, at, foldedNeedle.size());
    return at;
}

qsizetype foldedFind(const Folded &hay, QStringView foldedNeedle, qsizetype from, qsizetype &length, Budget &budget)
{
    Span found;
    Pattern pattern(foldedNeedle, Qt::CaseSensitive);
    if (foldedMatch(hay, pattern, foldedIndex(hay, from), found, budget) < 0)
        return -1;
    length = found.length;
    return found.start;
}

std::vector<Span> spansFromBoundaries(const std::vector<qsizetype> &b, Budget &budget)
{
    std::vector<Span> out;
    out.reserve(b.size());
    for (size_t k = 1; k < b.size(); ++k) {
        if ((k & size_t(kSlice - 1)) == 0)
            budget.work(kSlice);
        out.push_back({b[k - 1], b[k] - b[k - 1]});
    }
    return out;
}

} // namespace

namespace {

// The cluster boundaries as ICU finds them; false when it cannot.
// `out` is called with each boundary.
template <typename Out>
bool icuGraphemeBoundaries(QStringView s, Budget &budget, Out out)
{
    icu::BreakIterator *it = iterator(false);
    if (!it)
        return false;
    const IteratorText text(*it, s);
    int32_t last = 0;
    for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next()) {
        budget.work(qsizetype(p - last) * kCostlyUnit);
        last = p;
        out(p);
    }
    return true;
}

} // namespace

std::vector<qsizetype> graphemeBoundaries(QStringView s, Budget &budget)
{
    std::vector<qsizetype> out;
    out.reserve(size_t(s.size()) + 1);
    if (!simpleClusters(s, budget) && icuGraphemeBoundaries(s, budget, [&](int32_t p) { out.push_back(p); }))
        return out;
    for (qsizetype i = 0; i <= s.size(); ++i)
        out.push_back(i);
    return out;
}

std::vector<std::int32_t> compactGraphemeBoundaries(QStringView s, Budget &budget)
{
    std::vector<std::int32_t> out;
    if (!simpleClusters(s, budget))
        icuGraphemeBoundaries(s, budget, [&](int32_t p) { out.push_back(p); });
    return out;
}

qsizetype characterCount(QStringView s, Budget &budget)
{
    if (simpleClusters(s, budget))
        return s.size();
    qsizetype boundaries = 0;
    if (!icuGraphemeBoundaries(s, budget, [&](int32_t) { ++boundaries; }))
        return s.size();
    return boundaries - 1;
}

std::vector<Span> characters(QStringView s, Budget &budget)
{
    return spansFromBoundaries(graphemeBoundaries(s, budget), budget);
}

std::vector<Span> words(QStringView s, Budget &budget)
{
    std::vector<Span> out;
    icu::BreakIterator *it = iterator(true);
    if (!it || s.isEmpty())
        return out;
    const IteratorText text(*it, s);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        budget.work(qsizetype(end - start) * kCostlyUnit);
        if (it->getRuleStatus() != UBRK_WORD_NONE)
            out.push_back({start, end - start});
    }
    return out;
}

std::vector<Span> paragraphs(QStringView s, Budget &budget)
{
    std::vector<Span> out;
    if (s.isEmpty())
        return out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if ((i & (kSlice - 1)) == 0)
            budget.work(kSlice);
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

std::vector<Span> textItems(QStringView s, const QStringList &delimiters, std::uint32_t considered, Budget &budget)
{
    std::vector<Span> out;
    if (s.isEmpty())
        return out;
    QStringList delims;
    for (const QString &d : delimiters)
        if (!d.isEmpty())
            delims.push_back(d);
    if (delims.isEmpty())
        return characters(s, budget);

    const bool simple = simpleAttributes(considered);
    const Qt::CaseSensitivity cs = caseOf(considered);
    Folded hay;
    std::vector<Folded> foldedDelims;
    std::vector<Pattern> patterns;
    if (!simple) {
        hay = fold(s, considered, budget, true);
        foldedDelims.reserve(size_t(delims.size()));
        for (const QString &d : delims)
            foldedDelims.push_back(fold(d, considered, budget, false));
        for (const Folded &d : foldedDelims)
            patterns.emplace_back(d.text, Qt::CaseSensitive);
    } else {
        for (const QString &d : delims)
            patterns.emplace_back(d, cs);
    }
    // Each delimiter's first match at or after where its last search began
    // stays good until the split passes its start, so the text is searched
    // about once for each delimiter, however many items it has. `key` is
    // where the match lies in the text searched: the source, or the folded
    // text.
    struct Match
    {
        qsizetype key = -1;   // -1: not searched yet
        qsizetype start = -1; // -1: none left
        qsizetype length = 0;
    };
    constexpr qsizetype kNoneLeft = std::numeric_limits<qsizetype>::max();
    QVarLengthArray<Match, 4> next(delims.size());
    qsizetype pos = 0;
    for (;;) {
        const qsizetype from = simple ? pos : foldedIndex(hay, pos);
        qsizetype best = -1, bestLen = 0;
        for (qsizetype k = 0; k < delims.size(); ++k) {
            Match &m = next[k];
            if (m.key < from) {
                if (simple) {
                    m.start = patterns[size_t(k)].indexIn(s, from, budget);
                    m.key = m.start;
                    m.length = delims[k].size();
                } else {
                    Span found;
                    m.key = foldedMatch(hay, patterns[size_t(k)], from, found, budget);
                    m.start = m.key < 0 ? -1 : found.start;
                    m.length = found.length;
                }
                if (m.start < 0)
                    m.key = kNoneLeft;
            }
            const qsizetype at = m.start, len = m.length;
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

int compare(QStringView a, QStringView b, std::uint32_t considered, Budget &budget)
{
    if (simpleAttributes(considered))
        return compareIn(a, b, caseOf(considered), budget);
    const Folded fa = fold(a, considered, budget, false), fb = fold(b, considered, budget, false);
    if (considered & AttrNumericStrings)
        return naturalCompare(fa.text, fb.text, budget);
    return compareIn(fa.text, fb.text, Qt::CaseSensitive, budget);
}

bool equals(QStringView a, QStringView b, std::uint32_t considered, Budget &budget)
{
    if (simpleAttributes(considered)) {
        if ((considered & AttrCase) && a.size() != b.size())
            return false;
        return compareIn(a, b, caseOf(considered), budget) == 0;
    }
    return compare(a, b, considered, budget) == 0;
}

bool contains(QStringView hay, QStringView needle, std::uint32_t considered, Budget &budget)
{
    qsizetype len = 0;
    if (needle.isEmpty())
        return true;
    return find(hay, needle, 0, considered, len, budget) >= 0;
}

namespace {

enum class End { Start, Finish };

// Qt's startsWith() or endsWith(), with the compare itself made in slices.
bool hasAtEnd(End end, QStringView hay, QStringView needle, Qt::CaseSensitivity cs, Budget &budget)
{
    if (hay.isEmpty() || needle.size() > hay.size())
        return end == End::Start ? hay.startsWith(needle, cs) : hay.endsWith(needle, cs);
    const QStringView part = end == End::Start ? hay.left(needle.size()) : hay.right(needle.size());
    return compareIn(part, needle, cs, budget) == 0;
}

} // namespace

bool startsWith(QStringView hay, QStringView needle, std::uint32_t considered, Budget &budget)
{
    if (simpleAttributes(considered))
        return hasAtEnd(End::Start, hay, needle, caseOf(considered), budget);
    const Folded fh = fold(hay, considered, budget, false), fn = fold(needle, considered, budget, false);
    return hasAtEnd(End::Start, fh.text, fn.text, Qt::CaseSensitive, budget);
}

bool endsWith(QStringView hay, QStringView needle, std::uint32_t considered, Budget &budget)
{
    if (simpleAttributes(considered))
        return hasAtEnd(End::Finish, hay, needle, caseOf(considered), budget);
    const Folded fh = fold(hay, considered, budget, false), fn = fold(needle, considered, budget, false);
    return hasAtEnd(End::Finish, fh.text, fn.text, Qt::CaseSensitive, budget);
}

qsizetype find(QStringView hay, QStringView needle, qsizetype from, std::uint32_t considered, qsizetype &length,
               Budget &budget)
{
    if (needle.isEmpty())
        return -1;
    if (simpleAttributes(considered)) {
        length = needle.size();
        return indexIn(hay, needle, from, caseOf(considered), budget);
    }
    const Folded fh = fold(hay, considered, budget, true);
    const Folded fn = fold(needle, considered, budget, false);
    return foldedFind(fh, fn.text, from, length, budget);
}

qsizetype offset(QStringView needle, QStringView hay, std::uint32_t considered, Budget &budget)
{
    qsizetype len = 0;
    const qsizetype at = find(hay, needle, 0, considered, len, budget);
    if (at < 0)
        return 0;
    return characterCount(hay.left(at), budget) + 1;
}

QString concatenated(const QString &a, const QString &b, Budget &budget)
{
    if (a.size() + b.size() <= kSlice || a.isEmpty() || b.isEmpty())
        return a + b;
    QString out;
    out.reserve(a.size() + b.size());
    for (const QStringView part : {QStringView(a), QStringView(b)}) {
        for (qsizetype at = 0; at < part.size(); at += kSlice) {
            budget.work(kSlice);
            out.append(part.mid(at, kSlice));
        }
    }
    return out;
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
