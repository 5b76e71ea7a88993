/*
 * Checks the fix-spaces renaming rule by running each RuleCase (input name, option values,
 * expected name) through the shared RuleCaseTest check, then checks the rule's name and defaults
 * directly.
 */
#include "engine/rules/RenamingRuleFixSpaces.h"
#include "support/RuleCases.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

// Pairs each given option name with yes(), so a case lists only the options it turns on.
QList<OptionValue> on(std::initializer_list<const char *> names)
{
    QList<OptionValue> o;
    for (const char *name : names)
        o.append({name, yes()});
    return o;
}

// A misspelt key would leave its option at its default, and the case using it would fail.
const char *const kDash = "fixSpacesReplaceDashCheckBox";
const char *const kComma = "fixSpacesReplaceCommaCheckBox";
const char *const kDot = "fixSpacesReplaceDotCheckBox";
const char *const kUrl = "fixSpacesReplaceUrlEncodingCheckBox";
const char *const kCapitals = "fixSpacesAddSpaceInFrontOfCapitalsCheckBox";
const char *const kTrim = "fixSpacesRemoveLeadingOrTrailingSpacesCheckBox";

} // namespace

class FixSpacesRule : public RuleCaseTest
{
};

TEST_P(FixSpacesRule, Fixes)
{
    check(u"RenamingRuleFixSpaces"_qs);
}

// With no options, underscores become spaces and doubled spaces collapse, as the first case shows.
// A space goes in before a capital that follows a lowercase letter ("aBcD" gives "a Bc D"), but
// not inside a run of capitals, and not after "é". The extension stays apart unless the
// ignore-extension option is no(); an invalid QVariant counts as off.
INSTANTIATE_TEST_SUITE_P(Cases, FixSpacesRule, ::testing::Values(
    RuleCase{u"my__holiday_photos.jpg", {}, u"my holiday photos.jpg"},
    RuleCase{u"a-b_c", on({kDash}), u"a b c"},
    RuleCase{u"a,b.c d", on({kComma}), u"a b.c d"},
    RuleCase{u"a+b%20c", on({kUrl}), u"a b c"},
    // "+" goes first, so "%2+0" holds no encoded space.
    RuleCase{u"x%2+0", on({kUrl}), u"x%2 0"},
    RuleCase{u"myFileName", on({kCapitals}), u"my File Name"},
    RuleCase{u"aBcD", on({kCapitals}), u"a Bc D"},
    RuleCase{u"ABCDef", on({kCapitals}), u"ABCDef"},
    RuleCase{u"\u00E9A", on({kCapitals}), u"\u00E9A"},
    RuleCase{u"_aB_", on({kCapitals, kTrim}), u"a B"},
    RuleCase{u"photo.final.jpg", on({kDot}) + QList<OptionValue>{{"fixSpacesIgnoreFileExtensionCheckBox", no()}},
             u"photo final jpg"},
    RuleCase{u"photo.final.jpg", on({kDot}), u"photo final.jpg"},
    // Only U+0020 runs collapse; tabs and other spaces are trimmed at the ends only.
    RuleCase{u"\t\ta\t\tb\u00A0\u00A0c  d\t", on({kTrim}), u"a\t\tb\u00A0\u00A0c d"},
    RuleCase{u"\u2003a ", on({kTrim}), u"a"},
    // A line feed is no white space to trim.
    RuleCase{u" a\n", on({kTrim}), u"a\n"},
    RuleCase{u"a__b  c",
             {{"fixSpacesReplaceUnderscoreCheckBox", no()}, {"fixSpacesRemoveExtraSpacesCheckBox", QVariant()}},
             u"a__b  c"},
    RuleCase{u"", {}, u""}));

TEST(FixSpacesRuleDefaults, NameAndExtensionFlag)
{
    RenamingRuleFixSpaces rule;
    EXPECT_EQ(rule.name(), u"Fix Spaces"_qs);
    EXPECT_TRUE(rule.shouldIgnoreFileExtension());
    // An option that was never set reads back as an invalid QVariant.
    EXPECT_FALSE(rule.optionAt(RenamingRuleFixSpaces::ReplaceDash).isValid());
    // An invalid QVariant turns the extension handling off rather than bringing back the default.
    rule.setOption(u"fixSpacesIgnoreFileExtensionCheckBox"_qs, QVariant());
    EXPECT_FALSE(rule.shouldIgnoreFileExtension());
}
