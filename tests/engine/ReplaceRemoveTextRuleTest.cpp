/*
 * Tests the Replace Text and Remove Text renaming rules with table cases. Each RuleCase gives an
 * input name, option values and the expected name, and check() receives the rule's class name
 * together with kMeta as the token values. The helpers below build option lists so that each case
 * writes only what differs from the defaults. A final plain test checks the names, the archived
 * option order, some defaults and how the extension option behaves once cleared.
 */
#include "engine/rules/RenamingRuleRemoveText.h"
#include "engine/rules/RenamingRuleReplaceText.h"
#include "support/RuleCases.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

// Both suites share these token values. Title expands to "img" and Empty expands to nothing, so
// ":Missing::Empty:" becomes an empty search text, which finds nothing.
const MetaDictionary kMeta{{u"Title"_qs, u"img"_qs}, {u"Empty"_qs, u""_qs}};

// The search text and the new text both go through tokenText, so tokens are expanded on both
// sides. Any extra options are appended after these two.
QList<OptionValue> replace(const char16_t *search, const char16_t *with, QList<OptionValue> more = {})
{
    QList<OptionValue> o{{"replaceTextReplacedText", tokenText(search)}, {"replaceTextNewText", tokenText(with)}};
    return o + more;
}

// This is the Remove Text counterpart of replace(): the removed text also goes through tokenText,
// and any extra options are appended after it.
QList<OptionValue> remove(const char16_t *text, QList<OptionValue> more = {})
{
    return QList<OptionValue>{{"removeTextRemovedText", tokenText(text)}} + more;
}

// Each preset sets the All flag to NO explicitly and sets one other flag to YES. The cases below
// show that All wins over First and First wins over Last, so leaving All on would hide the mode
// under test.
const QList<OptionValue> kFirst{{"replaceTextOccurencesAllRadio", no()}, {"replaceTextOccurencesFirstRadio", yes()}};
const QList<OptionValue> kLast{{"replaceTextOccurencesAllRadio", no()}, {"replaceTextOccurencesLastRadio", yes()}};
const QList<OptionValue> kRemoveFirst{{"removeTextOccurencesAllRadio", no()}, {"removeTextOccurencesFirstRadio", yes()}};
const QList<OptionValue> kRemoveLast{{"removeTextOccurencesAllRadio", no()}, {"removeTextOccurencesLastRadio", yes()}};

} // namespace

// This fixture only names the suite. Its cases come from the instantiation below.
class ReplaceTextRule : public RuleCaseTest
{
};

TEST_P(ReplaceTextRule, Replaces)
{
    check(u"RenamingRuleReplaceText"_qs, kMeta);
}

// Worked example: matching "aa" in "aaa" scans left to right without overlap. All and First
// therefore both give "ba", while Last takes the final two characters and gives "ab". In "IMG img
// Img.IMG" the default case-insensitive match replaces all three stems, and ".IMG" survives
// because the extension is set aside.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceTextRule, ::testing::Values(
    RuleCase{u"photo.jpg", {}, u"photo.jpg"},
    // Empty search texts, also after expansion, find nothing.
    RuleCase{u"ab", replace(u"", u"x"), u"ab"},
    RuleCase{u"ab", replace(u":Missing::Empty:", u"x"), u"ab"},
    RuleCase{u"IMG img Img.IMG", replace(u"IMG", u"P"), u"P P P.IMG"},
    RuleCase{u"IMG img Img", replace(u"img", u"P", {{"replaceTextCaseSensitiveCheckBox", yes()}}), u"IMG P Img"},
    RuleCase{u"photo.jpg", replace(u"jpg", u"png"), u"photo.jpg"},
    RuleCase{u"photo.jpg", replace(u"jpg", u"png", {{"replaceTextIgnoreFileExtensionCheckBox", no()}}), u"photo.png"},
    RuleCase{u"aaa", replace(u"aa", u"b"), u"ba"},
    RuleCase{u"aaa", replace(u"aa", u"b", kFirst), u"ba"},
    RuleCase{u"aaa", replace(u"aa", u"b", kLast), u"ab"},
    RuleCase{u"xaxbx", replace(u"x", u"-", kLast), u"xaxb-"},
    RuleCase{u"ab", replace(u"a", u"aa"), u"aab"},
    RuleCase{u"a-b", replace(u"-", u""), u"ab"},
    RuleCase{u"a-b", replace(u"-", u"$1\\0"), u"a$1\\0b"},
    // Tokens in both texts; ':' in a value is '.'.
    RuleCase{u"IMG_1", replace(u":Title:_", u"[:Title:]"), u"[img]1"},
    // Canonically equivalent forms match either way, and case folds with them.
    RuleCase{u"cafe\u0301 caf\u00e9", replace(u"caf\u00e9", u"tea"), u"tea tea"},
    RuleCase{u"CAFE\u0301", replace(u"caf\u00e9", u"tea"), u"tea"},
    RuleCase{u"CAFE\u0301", replace(u"caf\u00e9", u"tea", {{"replaceTextCaseSensitiveCheckBox", yes()}}), u"CAFE\u0301"},
    // A match never splits a base letter from its combining accent.
    RuleCase{u"cafe\u0301", replace(u"e", u"x"), u"cafe\u0301"},
    // Several flags YES: All, First, Last; none YES changes nothing.
    RuleCase{u"aXaXa", replace(u"a", u"b", {{"replaceTextOccurencesFirstRadio", yes()}}), u"bXbXb"},
    RuleCase{u"aXaXa", replace(u"a", u"b", {{"replaceTextOccurencesAllRadio", no()},
                                            {"replaceTextOccurencesFirstRadio", yes()},
                                            {"replaceTextOccurencesLastRadio", yes()}}),
             u"bXaXa"},
    RuleCase{u"aXaXa", replace(u"a", u"b", {{"replaceTextOccurencesAllRadio", no()}}), u"aXaXa"},
    // Absent options: no flag (unchanged), case ignored, extension kept in the name.
    RuleCase{u"a.A", replace(u"a", u"b", {{"replaceTextOccurencesAllRadio", QVariant()}}), u"a.A"},
    RuleCase{u"a.A", replace(u"a", u"b", {{"replaceTextCaseSensitiveCheckBox", QVariant()},
                                          {"replaceTextIgnoreFileExtensionCheckBox", QVariant()}}),
             u"b.b"},
    RuleCase{u"ab", {{"replaceTextReplacedText", tokenText(u"a")}, {"replaceTextNewText", QVariant()}}, u"b"}));

// This fixture only names the Remove Text suite, whose cases are listed below.
class RemoveTextRule : public RuleCaseTest
{
};

TEST_P(RemoveTextRule, Removes)
{
    check(u"RenamingRuleRemoveText"_qs, kMeta);
}

// Removal is a single pass and is not repeated until no match remains. Removing "ab" from "aabb"
// leaves "ab", and removing "ab" from "xaab" leaves "xa". The case-insensitive default removes
// both "COPY" and "Copy" from "Report COPY Copy.txt" and leaves both spaces around them.
INSTANTIATE_TEST_SUITE_P(Cases, RemoveTextRule, ::testing::Values(
    RuleCase{u"photo.jpg", {}, u"photo.jpg"},
    RuleCase{u"ab", remove(u":Missing:"), u"ab"},
    RuleCase{u"Report COPY Copy.txt", remove(u"copy"), u"Report  .txt"},
    RuleCase{u"Report COPY Copy", remove(u"copy", {{"removeTextCaseSensitiveCheckBox", yes()}}), u"Report COPY Copy"},
    RuleCase{u"xaab", remove(u"ab"), u"xa"},
    RuleCase{u"xaab", remove(u"a"), u"xb"},
    RuleCase{u"aabb", remove(u"ab"), u"ab"},
    RuleCase{u"a-b-c", remove(u"-", kRemoveFirst), u"ab-c"},
    RuleCase{u"a-b-c", remove(u"-", kRemoveLast), u"a-bc"},
    RuleCase{u"img_IMG", remove(u":Title:", kRemoveLast), u"img_"},
    // The whole equivalent sequence goes.
    RuleCase{u"xcafe\u0301y", remove(u"caf\u00e9"), u"xy"},
    RuleCase{u"xcaf\u00e9y", remove(u"CAFE\u0301"), u"xy"},
    // The whole name: the extension comes back when it was set aside.
    RuleCase{u"photo.jpg", {{"removeTextCurrentFilenameCheckBox", yes()}}, u".jpg"},
    RuleCase{u"photo.jpg", {{"removeTextCurrentFilenameCheckBox", yes()}, {"removeTextIgnoreFileExtensionCheckBox", no()}},
             u""},
    // Several flags YES: All, First, Last; none YES or absent changes nothing.
    RuleCase{u"a-b-c", remove(u"-", {{"removeTextOccurencesAllRadio", no()}, {"removeTextOccurencesFirstRadio", yes()},
                                     {"removeTextOccurencesLastRadio", yes()}}),
             u"ab-c"},
    RuleCase{u"a-b-c", remove(u"-", {{"removeTextOccurencesLastRadio", yes()}}), u"abc"},
    RuleCase{u"a-b-c", remove(u"-", {{"removeTextOccurencesAllRadio", QVariant()}}), u"a-b-c"},
    RuleCase{u"a-b.c-", remove(u"-", {{"removeTextCurrentFilenameCheckBox", QVariant()},
                                      {"removeTextIgnoreFileExtensionCheckBox", QVariant()}}),
             u"ab.c"},
    RuleCase{u"ab", {{"removeTextRemovedText", QVariant()}}, u"ab"}));

// These defaults explain the empty-option cases above: matching ignores case, and the extension is
// set aside until the option is turned off.
TEST(ReplaceRemoveTextKinds, NamesDefaultsAndExtensionOption)
{
    RenamingRuleReplaceText replaceRule;
    EXPECT_EQ(replaceRule.name(), u"Replace Text"_qs);
    EXPECT_EQ(replaceRule.archivedOptionNames(),
              (QStringList{u"replaceTextReplacedText"_qs, u"replaceTextNewText"_qs,
                           u"replaceTextOccurencesFirstRadio"_qs, u"replaceTextOccurencesLastRadio"_qs,
                           u"replaceTextOccurencesAllRadio"_qs, u"replaceTextCaseSensitiveCheckBox"_qs,
                           u"replaceTextIgnoreFileExtensionCheckBox"_qs}));
    // The First flag has no default value at all, so it reads as an invalid QVariant rather than
    // false.
    EXPECT_FALSE(replaceRule.option(u"replaceTextOccurencesFirstRadio"_qs).isValid());
    EXPECT_EQ(replaceRule.option(u"replaceTextCaseSensitiveCheckBox"_qs), QVariant(false));
    EXPECT_TRUE(replaceRule.shouldIgnoreFileExtension());

    RenamingRuleRemoveText removeRule;
    EXPECT_EQ(removeRule.name(), u"Remove Text"_qs);
    EXPECT_EQ(removeRule.archivedOptionNames(),
              (QStringList{u"removeTextCurrentFilenameCheckBox"_qs, u"removeTextRemovedText"_qs,
                           u"removeTextOccurencesFirstRadio"_qs, u"removeTextOccurencesLastRadio"_qs,
                           u"removeTextOccurencesAllRadio"_qs, u"removeTextCaseSensitiveCheckBox"_qs,
                           u"removeTextIgnoreFileExtensionCheckBox"_qs}));
    EXPECT_EQ(removeRule.option(u"removeTextCurrentFilenameCheckBox"_qs), QVariant(false));
    // Clearing the option to an absent value makes shouldIgnoreFileExtension false. This matches
    // the cases in which an absent option keeps the extension as part of the name.
    removeRule.setOption(u"removeTextIgnoreFileExtensionCheckBox"_qs, QVariant());
    EXPECT_FALSE(removeRule.shouldIgnoreFileExtension());
}
