/*
 * Finds needles in haystacks without splitting grapheme clusters. All-ASCII inputs go through
 * findAscii, which compares code units and rejects only matches that split a CR LF pair. Other
 * inputs are turned into comparison keys: the haystack through comparisonkeys::keyedText into a
 * thread-local scratch, the needle through appendKey. findKeyed then searches the key and accepts
 * a hit only when both of its ends are key offsets of cluster boundaries. It maps them back to
 * haystack positions through the parallel arrays bounds and keyAt. findAll and findLast repeat the
 * search from successive start positions.
 */
#include "platform/TextSearch.h"

#include "platform/Ascii.h"
#include "platform/ComparisonKeys.h"

#include <unicode/unorm2.h>

#include <algorithm>
#include <vector>

namespace quillon::textsearch {

namespace {

using comparisonkeys::appendKey;
using comparisonkeys::KeyedText;

// The haystack in comparison form, in storage this thread reuses.
const KeyedText &keyedText(QStringView haystack, bool caseSensitive)
{
    // The reference stays valid until this thread calls keyedText again, because the next call
    // overwrites the same scratch.
    thread_local KeyedText scratch;
    comparisonkeys::keyedText(haystack, caseSensitive, scratch);
    return scratch;
}

// Index of the boundary whose key offset is `offset`, or -1.
qsizetype boundaryAtKey(const KeyedText &k, qsizetype offset)
{
    // keyAt is ascending, so a binary search finds the boundary; only an exact offset counts.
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
    // bounds and keyAt are parallel: the same index gives a boundary's haystack offset and its key
    // offset.
    qsizetype keyFrom = k.keyAt[b - k.bounds.begin()];
    while (keyFrom <= k.key.size()) {
        const qsizetype hit = QStringView(k.key).indexOf(needleKey, keyFrom);
        if (hit < 0)
            return {};
        // A hit that starts or ends inside one cluster's key, for example between a base letter
        // and a mark in its key, has no boundary and is skipped.
        const qsizetype startB = boundaryAtKey(k, hit);
        const qsizetype endB = startB >= 0 ? boundaryAtKey(k, hit + needleKey.size()) : -1;
        // Cluster keys are never empty, so key offsets map to one boundary each.
        if (startB >= 0 && endB >= 0)
            return Match{k.bounds[startB], k.bounds[endB] - k.bounds[startB]};
        // The search resumes one key unit after the rejected hit.
        keyFrom = hit + 1;
    }
    return {};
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
        // A match must not start on the '\n' of "\r\n" nor end between the two. For "a\r\nb" the
        // needle "a\r" matches at 0, but h[2] is '\n' after '\r', so it is rejected.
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
    // A negative start is treated as 0.
    from = std::max<qsizetype>(from, 0);
    if (from >= haystack.size())
        return {};
    // If either side is not ASCII, both go through the key path.
    if (isAscii(haystack) && isAscii(needle))
        return findAscii(haystack, needle, from, caseSensitive);
    QString needleKey;
    appendKey(needle, caseSensitive, needleKey);
    const KeyedText &k = keyedText(haystack, caseSensitive);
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
            // Overlapping moves one unit past the start, otherwise past the match: "aa" in "aaa"
            // gives 0 and 1 when overlapping, and only 0 otherwise.
            from = overlapping ? m.start + 1 : m.end();
        }
        return out;
    }
    QString needleKey;
    appendKey(needle, caseSensitive, needleKey);
    // The key is built once and reused for every search in the loop below.
    const KeyedText &k = keyedText(haystack, caseSensitive);
    qsizetype from = 0;
    while (from < haystack.size()) {
        const Match m = findKeyed(k, needleKey, from);
        if (!m.found())
            break;
        out.append(m);
        // A start inside a cluster is moved by findKeyed to the next boundary.
        from = overlapping ? m.start + 1 : m.end();
    }
    return out;
}

Match findLast(QStringView haystack, QStringView needle, bool caseSensitive)
{
    // Overlapping matches are collected so that a last match starting inside an earlier one is not
    // missed; the whole haystack is scanned each time.
    const QList<Match> all = findAll(haystack, needle, caseSensitive, true);
    return all.isEmpty() ? Match{} : all.last();
}

bool equalsIgnoringCase(QStringView a, QStringView b)
{
    if (isAscii(a) && isAscii(b))
        return a.compare(b, Qt::CaseInsensitive) == 0;
    UErrorCode status = U_ZERO_ERROR;
    // unorm_compare with U_COMPARE_IGNORE_CASE compares under canonical equivalence with case
    // folding; an error status counts as unequal.
    const int32_t r = unorm_compare(reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                                    reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()),
                                    U_COMPARE_IGNORE_CASE, &status);
    return U_SUCCESS(status) && r == 0;
}

} // namespace quillon::textsearch
