#include "engine/rules/RenamingRuleRemoveText.h"
#include "engine/rules/RenamingRuleReplaceText.h"
#include "support/RuleCases.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

struct TextCase
{
    const char16_t *name;
    QList<OptionValue> options;
    const char16_t *expected;
};

QVariant yes() { return true; }
QVariant no() { return false; }

const MetaDictionary kMeta{{u"Title"_qs, u"img"_qs}, {u"Empty"_qs, u""_qs}};

QList<OptionValue> replace(const char16_t *search, const char16_t *with, QList<OptionValue> more = {})
{
    QList<OptionValue> o{{"replaceTextReplacedText", tokenText(search)}, {"replaceTextNewText", tokenText(with)}};
    return o + more;
}

QList<OptionValue> remove(const char16_t *text, QList<OptionValue> more = {})
{
    return QList<OptionValue>{{"removeTextRemovedText", tokenText(text)}} + more;
}

const QList<OptionValue> kFirst{{"replaceTextOccurencesAllRadio", no()}, {"replaceTextOccurencesFirstRadio", yes()}};
const QList<OptionValue> kLast{{"replaceTextOccurencesAllRadio", no()}, {"replaceTextOccurencesLastRadio", yes()}};
const QList<OptionValue> kRemoveFirst{{"removeTextOccurencesAllRadio", no()}, {"removeTextOccurencesFirstRadio", yes()}};
const QList<OptionValue> kRemoveLast{{"removeTextOccurencesAllRadio", no()}, {"removeTextOccurencesLastRadio", yes()}};

} // namespace

class ReplaceTextRule : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ReplaceTextRule, Replaces)
{
    const TextCase &c = GetParam();
    RenamingRuleReplaceText rule;
    setOptions(rule, c.options);
    EXPECT_EQ(applied(rule, QString::fromUtf16(c.name), kMeta), QString::fromUtf16(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceTextRule, ::testing::Values(
    TextCase{u"photo.jpg", {}, u"photo.jpg"},
    // Empty search texts, also after expansion, find nothing.
    TextCase{u"ab", replace(u"", u"x"), u"ab"},
    TextCase{u"ab", replace(u":Missing::Empty:", u"x"), u"ab"},
    TextCase{u"IMG img Img.IMG", replace(u"IMG", u"P"), u"P P P.IMG"},
    TextCase{u"IMG img Img", replace(u"img", u"P", {{"replaceTextCaseSensitiveCheckBox", yes()}}), u"IMG P Img"},
    TextCase{u"photo.jpg", replace(u"jpg", u"png"), u"photo.jpg"},
    TextCase{u"photo.jpg", replace(u"jpg", u"png", {{"replaceTextIgnoreFileExtensionCheckBox", no()}}), u"photo.png"},
    TextCase{u"aaa", replace(u"aa", u"b"), u"ba"},
    TextCase{u"aaa", replace(u"aa", u"b", kFirst), u"ba"},
    TextCase{u"aaa", replace(u"aa", u"b", kLast), u"ab"},
    TextCase{u"xaxbx", replace(u"x", u"-", kLast), u"xaxb-"},
    TextCase{u"ab", replace(u"a", u"aa"), u"aab"},
    TextCase{u"a-b", replace(u"-", u""), u"ab"},
    TextCase{u"a-b", replace(u"-", u"$1\\0"), u"a$1\\0b"},
    // Tokens in both texts; ':' in a value is '.'.
    TextCase{u"IMG_1", replace(u":Title:_", u"[:Title:]"), u"[img]1"},
    // Canonically equivalent forms match either way, and case folds with them.
    TextCase{u"cafe\u0301 caf\u00e9", replace(u"caf\u00e9", u"tea"), u"tea tea"},
    TextCase{u"CAFE\u0301", replace(u"caf\u00e9", u"tea"), u"tea"},
    TextCase{u"CAFE\u0301", replace(u"caf\u00e9", u"tea", {{"replaceTextCaseSensitiveCheckBox", yes()}}), u"CAFE\u0301"},
    // A match never splits a base letter from its combining accent.
    TextCase{u"cafe\u0301", replace(u"e", u"x"), u"cafe\u0301"},
    // Several flags YES: All, First, Last; none YES changes nothing.
    TextCase{u"aXaXa", replace(u"a", u"b", {{"replaceTextOccurencesFirstRadio", yes()}}), u"bXbXb"},
    TextCase{u"aXaXa", replace(u"a", u"b", {{"replaceTextOccurencesAllRadio", no()},
                                            {"replaceTextOccurencesFirstRadio", yes()},
                                            {"replaceTextOccurencesLastRadio", yes()}}),
             u"bXaXa"},
    TextCase{u"aXaXa", replace(u"a", u"b", {{"replaceTextOccurencesAllRadio", no()}}), u"aXaXa"},
    // Absent options: no flag (unchanged), case ignored, extension kept in the name.
    TextCase{u"a.A", replace(u"a", u"b", {{"replaceTextOccurencesAllRadio", QVariant()}}), u"a.A"},
    TextCase{u"a.A", replace(u"a", u"b", {{"replaceTextCaseSensitiveCheckBox", QVariant()},
                                          {"replaceTextIgnoreFileExtensionCheckBox", QVariant()}}),
             u"b.b"},
    TextCase{u"ab", {{"replaceTextReplacedText", tokenText(u"a")}, {"replaceTextNewText", QVariant()}}, u"b"}));

class RemoveTextRule : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(RemoveTextRule, Removes)
{
    const TextCase &c = GetParam();
    RenamingRuleRemoveText rule;
    setOptions(rule, c.options);
    EXPECT_EQ(applied(rule, QString::fromUtf16(c.name), kMeta), QString::fromUtf16(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveTextRule, ::testing::Values(
    TextCase{u"photo.jpg", {}, u"photo.jpg"},
    TextCase{u"ab", remove(u":Missing:"), u"ab"},
    TextCase{u"Report COPY Copy.txt", remove(u"copy"), u"Report  .txt"},
    TextCase{u"Report COPY Copy", remove(u"copy", {{"removeTextCaseSensitiveCheckBox", yes()}}), u"Report COPY Copy"},
    TextCase{u"xaab", remove(u"ab"), u"xa"},
    TextCase{u"xaab", remove(u"a"), u"xb"},
    TextCase{u"aabb", remove(u"ab"), u"ab"},
    TextCase{u"a-b-c", remove(u"-", kRemoveFirst), u"ab-c"},
    TextCase{u"a-b-c", remove(u"-", kRemoveLast), u"a-bc"},
    TextCase{u"img_IMG", remove(u":Title:", kRemoveLast), u"img_"},
    // The whole equivalent sequence goes.
    TextCase{u"xcafe\u0301y", remove(u"caf\u00e9"), u"xy"},
    TextCase{u"xcaf\u00e9y", remove(u"CAFE\u0301"), u"xy"},
    // The whole name: the extension comes back when it was set aside.
    TextCase{u"photo.jpg", {{"removeTextCurrentFilenameCheckBox", yes()}}, u".jpg"},
    TextCase{u"photo.jpg", {{"removeTextCurrentFilenameCheckBox", yes()}, {"removeTextIgnoreFileExtensionCheckBox", no()}},
             u""},
    // Several flags YES: All, First, Last; none YES or absent changes nothing.
    TextCase{u"a-b-c", remove(u"-", {{"removeTextOccurencesAllRadio", no()}, {"removeTextOccurencesFirstRadio", yes()},
                                     {"removeTextOccurencesLastRadio", yes()}}),
             u"ab-c"},
    TextCase{u"a-b-c", remove(u"-", {{"removeTextOccurencesLastRadio", yes()}}), u"abc"},
    TextCase{u"a-b-c", remove(u"-", {{"removeTextOccurencesAllRadio", QVariant()}}), u"a-b-c"},
    TextCase{u"a-b.c-", remove(u"-", {{"removeTextCurrentFilenameCheckBox", QVariant()},
                                      {"removeTextIgnoreFileExtensionCheckBox", QVariant()}}),
             u"ab.c"},
    TextCase{u"ab", {{"removeTextRemovedText", QVariant()}}, u"ab"}));

TEST(ReplaceRemoveTextKinds, NamesDefaultsAndExtensionOption)
{
    RenamingRuleReplaceText replaceRule;
    EXPECT_EQ(replaceRule.name(), u"Replace Text"_qs);
    EXPECT_EQ(replaceRule.archivedOptionNames(),
              (QStringList{u"replaceTextReplacedText"_qs, u"replaceTextNewText"_qs,
                           u"replaceTextOccurencesFirstRadio"_qs, u"replaceTextOccurencesLastRadio"_qs,
                           u"replaceTextOccurencesAllRadio"_qs, u"replaceTextCaseSensitiveCheckBox"_qs,
                           u"replaceTextIgnoreFileExtensionCheckBox"_qs}));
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
    removeRule.setOption(u"removeTextIgnoreFileExtensionCheckBox"_qs, QVariant());
    EXPECT_FALSE(removeRule.shouldIgnoreFileExtension());
}
