#include "platform/TextSearch.h"

#include "platform/IcuString.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace quillon::textsearch {

namespace {

bool isAscii(QStringView s)
{
    for (QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

using icu_string::alias;

const icu::Normalizer2 *nfd()
{
    static const icu::Normalizer2 *instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2 *n = icu::Normalizer2::getNFDInstance(status);
        return U_FAILURE(status) ? nullptr : n;
    }();
    return instance;
}

// The comparison form of a piece of text: NFD, and for a caseless match
// NFD(fold(NFD(x))), the canonical caseless form.
void appendKey(QStringView piece, bool caseSensitive, QString &out)
{
    if (isAscii(piece)) {
        if (caseSensitive) {
            out.append(piece);
        } else {
            for (QChar c : piece)
                out.append(c.unicode() >= u'A' && c.unicode() <= u'Z' ? QChar(c.unicode() + 32) : c);
        }
        return;
    }
    const icu::Normalizer2 *n = nfd();
    if (!n) {
        out.append(piece);
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString s = n->normalize(alias(piece), status);
    if (!caseSensitive && U_SUCCESS(status)) {
        s.foldCase(U_FOLD_CASE_DEFAULT);
        s = n->normalize(s, status);
    }
    if (U_FAILURE(status)) {
        out.append(piece);
        return;
    }
    out.append(QStringView(reinterpret_cast<const char16_t *>(s.getBuffer()), s.length()));
}

// Grapheme-cluster boundaries of the text, 0 and size included.
std::vector<qsizetype> clusterBoundaries(QStringView text)
{
    std::vector<qsizetype> bounds;
    bounds.reserve(text.size() + 1);
    if (isAscii(text)) {
        // Every ASCII character is a cluster of its own, but for CR LF.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (i > 0 && text[i] == u'\n' && text[i - 1] == u'\r')
                continue;
            bounds.push_back(i);
        }
        bounds.push_back(text.size());
        return bounds;
    }
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            it.reset();
        return it;
    }();
    if (!iterator) {
        for (qsizetype i = 0; i <= text.size(); ++i)
            bounds.push_back(i);
        return bounds;
    }
    // The iterator keeps a reference to its text: the alias lives as long as this call.
    icu::UnicodeString s = alias(text);
    iterator->setText(s);
    for (int32_t b = iterator->first(); b != icu::BreakIterator::DONE; b = iterator->next())
        bounds.push_back(b);
    iterator->setText(icu::UnicodeString());
    if (bounds.empty() || bounds.back() != text.size())
        bounds.push_back(text.size());
    return bounds;
}

// The haystack in comparison form, with the key offset of each cluster boundary.
struct KeyedText
{
    std::vector<qsizetype> bounds;   // cluster boundaries in the haystack
    std::vector<qsizetype> keyAt;    // key offset of each boundary
    QString key;
};

KeyedText keyedText(QStringView haystack, bool caseSensitive)
{
    KeyedText k;
    k.bounds = clusterBoundaries(haystack);
    k.keyAt.reserve(k.bounds.size());
    k.key.reserve(haystack.size() + 8);
    for (size_t i = 0; i + 1 < k.bounds.size(); ++i) {
        k.keyAt.push_back(k.key.size());
        appendKey(haystack.sliced(k.bounds[i], k.bounds[i + 1] - k.bounds[i]), caseSensitive, k.key);
    }
    k.keyAt.push_back(k.key.size());
    return k;
}

// Index of the boundary whose key offset is `offset`, or -1.
qsizetype boundaryAtKey(const KeyedText &k, qsizetype offset)
{
    auto it = std::lower_bound(k.keyAt.begin(), k.keyAt.end(), offset);
    if (it == k.keyAt.end() || *it != offset)
        return -1;
    return it - k.keyAt.begin();
}

// Searches in the keyed form: the match must start and end on cluster boundaries.
Match findKeyed(const KeyedText &k, const QString &needleKey, qsizetype from)
{
    if (needleKey.isEmpty())
        return {};
    // First boundary at or after `from`.
    auto b = std::lower_bound(k.bounds.begin(), k.bounds.end(), from);
    if (b == k.bounds.end())
        return {};
    qsizetype keyFrom = k.keyAt[b - k.bounds.begin()];
    while (keyFrom <= k.key.size()) {
        const qsizetype hit = QStringView(k.key).indexOf(needleKey, keyFrom);
        if (hit < 0)
            return {};
        const qsizetype startB = boundaryAtKey(k, hit);
        const qsizetype endB = startB >= 0 ? boundaryAtKey(k, hit + needleKey.size()) : -1;
        // Cluster keys are never empty, so key offsets map to one boundary each.
        if (startB >= 0 && endB >= 0)
            return Match{k.bounds[startB], k.bounds[endB] - k.bounds[startB]};
        keyFrom = hit + 1;
    }
    return {};
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Both texts are ASCII: code units compare directly (letter case folded when
// asked); only a CR LF pair is one cluster that a match must not split.
Match findAscii(QStringView haystack, QStringView needle, qsizetype from, bool caseSensitive)
{
    const qsizetype n = haystack.size(), m = needle.size();
    const char16_t *h = haystack.utf16();
    const char16_t *nd = needle.utf16();
    for (qsizetype at = from; at + m <= n; ++at) {
        qsizetype k = 0;
        if (caseSensitive) {
            while (k < m && h[at + k] == nd[k])
                ++k;
        } else {
            while (k < m && asciiLower(h[at + k]) == asciiLower(nd[k]))
                ++k;
        }
        if (k != m)
            continue;
        const qsizetype end = at + m;
        const bool splitsStart = at > 0 && h[at] == u'\n' && h[at - 1] == u'\r';
        const bool splitsEnd = end < n && h[end] == u'\n' && h[end - 1] == u'\r';
        if (!splitsStart && !splitsEnd)
            return Match{at, m};
    }
    return {};
}

} // namespace

Match find(QStringView haystack, QStringView needle, qsizetype from, bool caseSensitive)
{
    if (needle.isEmpty() || haystack.isEmpty())
        return {};
    from = std::max<qsizetype>(from, 0);
    if (from >= haystack.size())
        return {};
    if (isAscii(haystack) && isAscii(needle))
        return findAscii(haystack, needle, from, caseSensitive);
    QString needleKey;
    appendKey(needle, caseSensitive, needleKey);
    const KeyedText k = keyedText(haystack, caseSensitive);
    return findKeyed(k, needleKey, from);
}

QList<Match> findAll(QStringView haystack, QStringView needle, bool caseSensitive, bool overlapping)
{
    QList<Match> out;
    if (needle.isEmpty() || haystack.isEmpty())
        return out;
    if (isAscii(haystack) && isAscii(needle)) {
        qsizetype from = 0;
        while (from < haystack.size()) {
            const Match m = findAscii(haystack, needle, from, caseSensitive);
            if (!m.found())
                break;
            out.append(m);
            from = overlapping ? m.start + 1 : m.end();
        }
        return out;
    }
    QString needleKey;
    appendKey(needle, caseSensitive, needleKey);
    const KeyedText k = keyedText(haystack, caseSensitive);
    qsizetype from = 0;
    while (from < haystack.size()) {
        const Match m = findKeyed(k, needleKey, from);
        if (!m.found())
            break;
        out.append(m);
        from = overlapping ? m.start + 1 : m.end();
    }
    return out;
}

Match findLast(QStringView haystack, QStringView needle, bool caseSensitive)
{
    const QList<Match> all = findAll(haystack, needle, caseSensitive, true);
    return all.isEmpty() ? Match{} : all.last();
}

bool equalsIgnoringCase(QStringView a, QStringView b)
{
    if (isAscii(a) && isAscii(b))
        return a.compare(b, Qt::CaseInsensitive) == 0;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t r = unorm_compare(reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                                    reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()),
                                    U_COMPARE_IGNORE_CASE, &status);
    return U_SUCCESS(status) && r == 0;
}

} // namespace quillon::textsearch
