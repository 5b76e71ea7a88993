/*
 * Checks that the fast comparison-key code agrees with its ICU-based counterpart on cluster
 * boundaries, on whole-text keys in both case modes and on the per-cluster key breakdown. It does
 * this first for every BMP code point on its own, then for 100000 random short texts drawn from a
 * mixed alphabet. expectSameAsIcu builds the expected breakdown from ICU by keying each ICU
 * cluster alone and recording where each cluster's key starts in the joined key.
 */
#include "platform/ComparisonKeys.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace quillon;

namespace {

// Prints each UTF-16 unit as four hex digits, so a failing text that holds controls, marks or lone
// surrogates can still be read in the failure message.
std::string hex(QStringView s)
{
    std::string out;
    for (QChar c : s) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04X ", c.unicode());
        out += buf;
    }
    return out;
}

void expectSameAsIcu(QStringView text)
{
    std::vector<qsizetype> fast, icu;
    comparisonkeys::clusterBoundaries(text, fast);
    comparisonkeys::clusterBoundariesByIcu(text, icu);
    ASSERT_EQ(fast, icu) << hex(text);
    for (bool caseSensitive : {true, false}) {
        QString fastKey, icuKey;
        comparisonkeys::appendKey(text, caseSensitive, fastKey);
        comparisonkeys::appendKeyByIcu(text, caseSensitive, icuKey);
        ASSERT_EQ(fastKey, icuKey) << hex(text) << (caseSensitive ? " case-sensitive" : " caseless");

        // Cluster by cluster.
        comparisonkeys::KeyedText keyed, byIcu;
        comparisonkeys::keyedText(text, caseSensitive, keyed);
        // The expected keyAt gets one offset per cluster start plus a final one at the key's full
        // length, so it has as many entries as bounds and cluster b's key is key[keyAt[b],
        // keyAt[b+1]).
        byIcu.bounds = icu;
        for (size_t b = 0; b + 1 < icu.size(); ++b) {
            byIcu.keyAt.push_back(byIcu.key.size());
            comparisonkeys::appendKeyByIcu(text.sliced(icu[b], icu[b + 1] - icu[b]), caseSensitive, byIcu.key);
        }
        byIcu.keyAt.push_back(byIcu.key.size());
        ASSERT_EQ(keyed.bounds, byIcu.bounds) << hex(text);
        ASSERT_EQ(keyed.keyAt, byIcu.keyAt) << hex(text);
        ASSERT_EQ(keyed.key, byIcu.key) << hex(text);
    }
}

} // namespace

TEST(ComparisonKeys, EveryBmpCharacterAloneMatchesIcu)
{
    for (char32_t c = 0; c < 0x10000; ++c) {
        // Surrogate code points are skipped here, since a lone unit there is no character; the
        // mixed test puts surrogate units into its texts.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const char16_t unit = char16_t(c);
        expectSameAsIcu(QStringView(&unit, 1));
        // Stops at the first fatal mismatch rather than reporting tens of thousands of follow-on
        // failures.
        if (HasFatalFailure())
            return;
    }
}

TEST(ComparisonKeys, MixedTextsMatchIcu)
{
    // Letters with and without case and decompositions, combining marks in
    // several classes (U+0345 folds to a letter), controls, CR LF, Hangul,
    // Indic, Thai, Khmer, Myanmar and Tibetan letters and marks, joiners,
    // ligatures and surrogate pairs.
    static const char16_t alphabet[] = {
        u'a', u'Z', u' ', u'-', u'.', u'1', u'\r', u'\n', 0x0001, 0x007F, 0x00AD, 0x00C9, 0x00E9, 0x00DF, 0x0130,
        0x0149, 0x01F0, 0x01D5, 0x0300, 0x0301, 0x0308, 0x0323, 0x031B, 0x0340, 0x0344, 0x0345, 0x034F, 0x0390,
        0x03A3, 0x03C2, 0x0416, 0x0436, 0x0451, 0x05B4, 0x0627, 0x064B, 0x0915, 0x093F, 0x094D, 0x0995, 0x09CD,
        0x0B95, 0x0BCD, 0x0E01, 0x0E33, 0x0E48, 0x1780, 0x17D2, 0x1000, 0x1039, 0x0F40, 0x0F84, 0x0D15, 0x0D4D,
        0x1100, 0x1161, 0x11A8, 0xAC00, 0xAC01, 0x1E9E, 0x1F80, 0x1FB3, 0x200D, 0x200C, 0x212A, 0x2126, 0x263A,
        0x3042, 0x30A2, 0x3099, 0x4E2D, 0xFB03, 0xFF21, 0xD83D, 0xDE00, 0xD835, 0xDC00, 0xFE0F,
    };
    // The fixed seed draws the same 100000 texts on every run, so a failure reproduces. Each text
    // is 1 to 10 units picked one at a time, so surrogates may land unpaired or out of order.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<size_t> pick(0, std::size(alphabet) - 1);
    std::uniform_int_distribution<int> length(1, 10);
    for (int round = 0; round < 100000; ++round) {
        QString text;
        for (int n = length(random); n > 0; --n)
            text.append(QChar(alphabet[pick(random)]));
        expectSameAsIcu(text);
        if (HasFatalFailure())
            return;
    }
}
