/*
 * Checks find, findAll, findLast and equalsIgnoringCase in textsearch. Precomposed and decomposed
 * forms count as the same text, case folding is full, and the expected starts and lengths are
 * counted in the haystack's code units.
 */
#include "platform/TextSearch.h"

#include <gtest/gtest.h>

using namespace quillon;

// A start of -1 means no match, and length is compared only when a match is expected, as the check
// below shows.
struct SearchCase
{
    const char16_t *haystack;
    const char16_t *needle;
    bool caseSensitive;
    qsizetype start; // -1: not found
    qsizetype length;
};

class TextSearchFind : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(TextSearchFind, FindsFirstMatch)
{
    const SearchCase &c = GetParam();
    const textsearch::Match m = textsearch::find(QString::fromUtf16(c.haystack), QString::fromUtf16(c.needle), 0,
                                                 c.caseSensitive);
    EXPECT_EQ(m.start, c.start);
    if (c.start >= 0) {
        EXPECT_EQ(m.length, c.length);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextSearchFind, ::testing::Values(
    SearchCase{u"abcabc", u"bc", true, 1, 2},
    SearchCase{u"abc", u"B", true, -1, 0},
    SearchCase{u"abc", u"B", false, 1, 1},
    SearchCase{u"abc", u"", false, -1, 0},
    SearchCase{u"", u"a", false, -1, 0},
    // Precomposed and decomposed forms are the same text.
    SearchCase{u"caf\u00e9 bar", u"cafe\u0301", true, 0, 4},
    SearchCase{u"cafe\u0301 bar", u"caf\u00e9", true, 0, 5},
    SearchCase{u"CAF\u00c9", u"cafe\u0301", false, 0, 4},
    // A match never splits a combining sequence.
    SearchCase{u"cafe\u0301", u"cafe", true, -1, 0},
    SearchCase{u"e\u0301e", u"e", true, 2, 1},
    SearchCase{u"a\r\nb", u"\n", true, -1, 0},
    // Full case folding.
    SearchCase{u"Stra\u00dfe", u"STRASSE", false, 0, 6},
    SearchCase{u"\u212a", u"k", false, 0, 1},
    // Full-width forms and kana are different texts.
    SearchCase{u"\uff21", u"A", false, -1, 0},
    SearchCase{u"\u3042", u"\u30a2", false, -1, 0}));

// Overlapping, "aa" in "aaaa" starts at 0, 1 and 2; without overlap it matches only twice. The
// decomposed é takes indices 0–1 and the dash takes 2, so the precomposed é is found at 3.
// findLast ignoring case finds "ab" at 3.
TEST(TextSearch, FindAllOverlappingAndNot)
{
    const auto overlapping = textsearch::findAll(u"aaaa", u"aa", true, true);
    ASSERT_EQ(overlapping.size(), 3);
    EXPECT_EQ(overlapping[2].start, 2);
    EXPECT_EQ(textsearch::findAll(u"aaaa", u"aa", true, false).size(), 2);
    const auto decomposed = textsearch::findAll(u"e\u0301-\u00e9", u"\u00e9", true, true);
    ASSERT_EQ(decomposed.size(), 2);
    EXPECT_EQ(decomposed[1].start, 3);
    EXPECT_EQ(textsearch::findLast(u"xAbab", u"AB", false).start, 3);
}

TEST(TextSearch, CaseInsensitiveEquality)
{
    EXPECT_TRUE(textsearch::equalsIgnoringCase(u"/a/Photo.JPG", u"/a/photo.jpg"));
    EXPECT_TRUE(textsearch::equalsIgnoringCase(u"\u00c9t\u00e9", u"e\u0301te\u0301"));
    EXPECT_FALSE(textsearch::equalsIgnoringCase(u"a.txt", u"b.txt"));
}
