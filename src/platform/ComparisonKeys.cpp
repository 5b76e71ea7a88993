#include "platform/ComparisonKeys.h"

#include "platform/Ascii.h"
#include "platform/IcuString.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <atomic>
#include <memory>
#include <utility>

namespace quillon::comparisonkeys {

namespace {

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

// What a code unit is to the grapheme-cluster rules. With only these kinds
// in a text the rules come down to: CR LF stays together, a control stands
// alone, an extending character joins the cluster before it. Everything else
// (Hangul jamo and syllables, prepended and spacing marks, the zero-width
// joiner, letters and marks of Indic scripts, surrogates) is left to ICU.
enum class Cluster : quint8 { Other, Extend, Control, CR, LF, Complex };

bool isControl(Cluster c)
{
    return c == Cluster::Control || c == Cluster::CR || c == Cluster::LF;
}

constexpr int kMaxUnitKey = 4;

// One BMP code unit: its cluster kind and its comparison form, both from ICU.
struct UnitInfo
{
    char16_t key[2][kMaxUnitKey] = {};   // [0] case-sensitive, [1] caseless
    quint8 keyLength[2] = {};
    bool hasMarks[2] = {};   // the key holds a character of non-zero combining class
    // The keys of a text are the joined keys of its code units, put into
    // canonical order. Not so for a unit whose folding changes a combining
    // class (U+0345 folds to a starter), a long key or a surrogate.
    bool joinable = false;
    Cluster cluster = Cluster::Complex;
};

struct Page
{
    UnitInfo units[256];
};

Cluster clusterOf(char16_t c)
{
    // Consonants and viramas of Indic scripts join clusters across a virama.
    if (u_getIntPropertyValue(c, UCHAR_INDIC_SYLLABIC_CATEGORY) != U_INSC_OTHER)
        return Cluster::Complex;
    switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_OTHER: return Cluster::Other;
    case U_GCB_EXTEND: return Cluster::Extend;
    case U_GCB_CONTROL: return Cluster::Control;
    case U_GCB_CR: return Cluster::CR;
    case U_GCB_LF: return Cluster::LF;
    default: return Cluster::Complex;
    }
}

bool storeKey(UnitInfo &info, int variant, const icu::UnicodeString &key)
{
    if (key.length() > kMaxUnitKey)
        return false;
    for (int32_t i = 0; i < key.length(); ++i) {
        const char16_t k = key.charAt(i);
        if (U16_IS_SURROGATE(k))
            return false;
        info.key[variant][i] = k;
        info.hasMarks[variant] = info.hasMarks[variant] || u_getCombiningClass(k) != 0;
    }
    info.keyLength[variant] = quint8(key.length());
    return true;
}

void fill(UnitInfo &info, char16_t c)
{
    if (U16_IS_SURROGATE(c))
        return;
    info.cluster = clusterOf(c);
    const icu::Normalizer2 *n = nfd();
    if (!n)
        return;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString decomposed = n->normalize(icu::UnicodeString(UChar(c)), status);
    icu::UnicodeString folded = decomposed;
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    folded = n->normalize(folded, status);
    if (U_FAILURE(status) || decomposed.indexOf(UChar(0x0345)) >= 0)
        return;
    info.joinable = storeKey(info, 0, decomposed) && storeKey(info, 1, folded);
}

// Pages of 256 code units, built on first use by whichever thread needs one
// first; a page lives until the process ends.
const UnitInfo &unitInfo(char16_t c)
{
    static std::atomic<const Page *> pages[256];
    std::atomic<const Page *> &slot = pages[c >> 8];
    const Page *page = slot.load(std::memory_order_acquire);
    if (!page) {
        auto made = std::make_unique<Page>();
        const char16_t base = char16_t(c & 0xFF00);
        for (int i = 0; i < 256; ++i)
            fill(made->units[i], char16_t(base + i));
        const Page *expected = nullptr;
        if (slot.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
            page = made.release();
        else
            page = expected;
    }
    return page->units[c & 0xFF];
}

Cluster asciiCluster(char16_t c)
{
    if (c == u'\r')
        return Cluster::CR;
    if (c == u'\n')
        return Cluster::LF;
    return c < 0x20 || c == 0x7F ? Cluster::Control : Cluster::Other;
}

Cluster clusterAt(char16_t c)
{
    return c < 0x80 ? asciiCluster(c) : unitInfo(c).cluster;
}

// Whether a cluster ends between two units of the reduced classes.
bool isClusterBoundary(Cluster previous, Cluster current)
{
    if (previous == Cluster::CR && current == Cluster::LF)
        return false;
    if (isControl(previous) || isControl(current))
        return true;
    return current != Cluster::Extend;
}

// Boundaries by the reduced rules; false when the text needs the full ones.
bool simpleClusterBoundaries(QStringView text, std::vector<qsizetype> &bounds)
{
    Cluster previous = Cluster::Control;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Cluster current = clusterAt(text[i].unicode());
        if (current == Cluster::Complex)
            return false;
        const bool boundary = i == 0 || isClusterBoundary(previous, current);
        if (boundary)
            bounds.push_back(i);
        previous = current;
    }
    bounds.push_back(text.size());
    return true;
}

// Canonical ordering of out[from...]: within every run of characters of
// non-zero combining class, a stable sort by that class.
void canonicalOrder(QString &out, qsizetype from)
{
    QChar *s = out.data();
    for (qsizetype i = from + 1; i < out.size(); ++i) {
        const quint8 cc = u_getCombiningClass(s[i].unicode());
        if (cc == 0)
            continue;
        for (qsizetype j = i; j > from && u_getCombiningClass(s[j - 1].unicode()) > cc; --j)
            std::swap(s[j - 1], s[j]);
    }
}

// The joined keys of the code units; false (and nothing appended) when a
// unit is not joinable.
bool appendJoinedKey(QStringView piece, bool caseSensitive, QString &out)
{
    const int variant = caseSensitive ? 0 : 1;
    const qsizetype start = out.size();
    bool marks = false;
    for (QChar ch : piece) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            out.append(QChar(caseSensitive ? c : asciiLower(c)));
            continue;
        }
        const UnitInfo &info = unitInfo(c);
        if (!info.joinable) {
            out.truncate(start);
            return false;
        }
        out.append(QStringView(info.key[variant], info.keyLength[variant]));
        marks = marks || info.hasMarks[variant];
    }
    if (marks)
        canonicalOrder(out, start);
    return true;
}

// Boundaries and keys in one walk; false when a code unit needs the full
// cluster rules or ICU's key.
bool simpleKeyedText(QStringView text, bool caseSensitive, KeyedText &out)
{
    const int variant = caseSensitive ? 0 : 1;
    Cluster previous = Cluster::Control;
    qsizetype clusterKeyStart = 0;
    bool clusterHasMarks = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const UnitInfo *info = nullptr;
        Cluster current;
        if (c < 0x80) {
            current = asciiCluster(c);
        } else {
            info = &unitInfo(c);
            if (!info->joinable || info->cluster == Cluster::Complex)
                return false;
            current = info->cluster;
        }
        const bool boundary = i == 0 || isClusterBoundary(previous, current);
        if (boundary) {
            if (clusterHasMarks)
                canonicalOrder(out.key, clusterKeyStart);
            clusterKeyStart = out.key.size();
            clusterHasMarks = false;
            out.bounds.push_back(i);
            out.keyAt.push_back(clusterKeyStart);
        }
        if (!info) {
            out.key.append(QChar(caseSensitive ? c : asciiLower(c)));
        } else {
            out.key.append(QStringView(info->key[variant], info->keyLength[variant]));
            clusterHasMarks = clusterHasMarks || info->hasMarks[variant];
        }
        previous = current;
    }
    if (clusterHasMarks)
        canonicalOrder(out.key, clusterKeyStart);
    out.bounds.push_back(text.size());
    out.keyAt.push_back(out.key.size());
    return true;
}

// Empties the text but keeps its storage (QString::clear() frees it).
void reset(KeyedText &out)
{
    out.bounds.clear();
    out.keyAt.clear();
    out.key.resize(0);
}

} // namespace

void keyedText(QStringView text, bool caseSensitive, KeyedText &out)
{
    reset(out);
    out.key.reserve(text.size() + 8);
    if (simpleKeyedText(text, caseSensitive, out))
        return;
    reset(out);
    clusterBoundaries(text, out.bounds);
    for (size_t i = 0; i + 1 < out.bounds.size(); ++i) {
        out.keyAt.push_back(out.key.size());
        appendKey(text.sliced(out.bounds[i], out.bounds[i + 1] - out.bounds[i]), caseSensitive, out.key);
    }
    out.keyAt.push_back(out.key.size());
}

void clusterBoundaries(QStringView text, std::vector<qsizetype> &bounds)
{
    bounds.clear();
    bounds.reserve(text.size() + 1);
    if (isAscii(text)) {
        // Every ASCII character is a cluster of its own, but for CR LF.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (i > 0 && text[i] == u'\n' && text[i - 1] == u'\r')
                continue;
            bounds.push_back(i);
        }
        bounds.push_back(text.size());
        return;
    }
    if (simpleClusterBoundaries(text, bounds))
        return;
    bounds.clear();
    clusterBoundariesByIcu(text, bounds);
}

void appendKey(QStringView piece, bool caseSensitive, QString &out)
{
    if (isAscii(piece)) {
        if (caseSensitive) {
            out.append(piece);
        } else {
            for (QChar c : piece)
                out.append(QChar(asciiLower(c.unicode())));
        }
        return;
    }
    if (!appendJoinedKey(piece, caseSensitive, out))
        appendKeyByIcu(piece, caseSensitive, out);
}

void clusterBoundariesByIcu(QStringView text, std::vector<qsizetype> &bounds)
{
    bounds.clear();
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
        return;
    }
    // The iterator keeps a reference to its text: the alias lives as long as this call.
    icu::UnicodeString s = alias(text);
    iterator->setText(s);
    for (int32_t b = iterator->first(); b != icu::BreakIterator::DONE; b = iterator->next())
        bounds.push_back(b);
    iterator->setText(icu::UnicodeString());
    if (bounds.empty() || bounds.back() != text.size())
        bounds.push_back(text.size());
}

void appendKeyByIcu(QStringView piece, bool caseSensitive, QString &out)
{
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

} // namespace quillon::comparisonkeys
