/*
 * Table-driven tests for the convert-case rule. Each RuleCase gives an input name, option
 * overrides and the expected name. The shared RuleCaseTest check applies the rule, looked up by
 * its class name, under each test locale. The helpers build overrides: style picks one case radio
 * and words sets the list of protected words. A separate test covers the alphanumeric check.
 */
#include "engine/rules/RenamingRuleConvertCase.h"
#include "support/RuleCases.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

const OptionValue kCaseOff{"convertCaseChangeCaseCheckBox", no()};
const OptionValue kProtectionOff{"convertCasePreserveCasesCheckBox", no()};

// Turns camel case off and turns the chosen radio on, followed by any extra overrides. Camel case
// off with no other radio gives the empty name, as the last row shows.
QList<OptionValue> style(const char *radio, QList<OptionValue> more = {})
{
    return QList<OptionValue>{{"convertCaseCamelCaseRadio", no()}, {radio, yes()}} + more;
}

const char *const kUpper = "convertCaseUppercaseRadio";
const char *const kLower = "convertCaseLowercaseRadio";
const char *const kMixed = "convertCaseMixedCaseRadio";
const char *const kFirst = "convertCaseCapitalizeOnlyFirstLetterRadio";

OptionValue words(QStringList list)
{
    return {"convertPreserveWordsTokens", list};
}

} // namespace

class ConvertCaseRule : public RuleCaseTest
{
};

// Every row runs under each process locale: a Turkish locale changes
// nothing (no dotted or dotless i).
TEST_P(ConvertCaseRule, Converts)
{
    // Every locale in kTestLocales must be applied for the row to count, so a locale that cannot
    // be set fails the test.
    for (const char *name : kTestLocales) {
        SCOPED_TRACE(name);
        ScopedLocale locale(name);
        ASSERT_TRUE(locale.ok());
        check(u"RenamingRuleConvertCase"_qs);
    }
}

// Rows with {} use the defaults: words capitalized, extension left as is, and a default protected
// list restored ("iphone" becomes "iPhone"). The row with words({}) shows that an empty list
// restores nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertCaseRule, ::testing::Values(
    RuleCase{u"my summer photo.JPG", {}, u"My Summer Photo.JPG"},
    RuleCase{u"atmosphere.jpg", {}, u"ATMosphere.jpg"},
    RuleCase{u"new iphone.png", {}, u"New iPhone.png"},
    RuleCase{u"title in istanbul", {}, u"Title In Istanbul"},
    RuleCase{u"2nd place", {}, u"2nd Place"},
    RuleCase{u"(c) owner", {words({u"(C)"_qs})}, u"(C) Owner"},
    RuleCase{u"shop tm iphone.txt", style(kUpper), u"SHOP TM iPhone.txt"},
    RuleCase{u"shop tm iphone.txt", style(kUpper, {kProtectionOff}), u"SHOP TM IPHONE.txt"},
    RuleCase{u"stra\u00DFe istanbul", style(kUpper, {kProtectionOff}), u"STRASSE ISTANBUL"},
    RuleCase{u"ABC.TXT", style(kLower), u"abc.TXT"},
    RuleCase{u"ABC.TXT", style(kLower, {{"convertCaseIgnoreFileExtensionCheckBox", no()}}), u"abc.txt"},
    RuleCase{u"ISTANBUL I\u0307", style(kLower, {kProtectionOff}), u"istanbul i\u0307"},
    RuleCase{u"my holiday photo 2019", style(kMixed), u"myHolidayPhoto2019"},
    RuleCase{u"my holiday - photo", style(kMixed), u"myHoliday - photo"},
    RuleCase{u"ABC DEF", style(kMixed), u"abcDef"},
    RuleCase{u"photo_1 test", style(kMixed), u"photo_1 test"},
    RuleCase{u"a  b", style(kMixed), u"a  b"},
    RuleCase{u"hello wORLD", style(kFirst), u"Hello WORLD"},
    RuleCase{u"hello  world ", style(kFirst), u"Hello  World "},
    RuleCase{u"\u00DFa i", style(kFirst, {kProtectionOff}), u"Ssa I"},
    // Protection also runs when the case is not changed.
    RuleCase{u"IPHONE case", {kCaseOff}, u"iPhone case"},
    RuleCase{u"IPHONE case", {kCaseOff, kProtectionOff}, u"IPHONE case"},
    // Words are restored in list order: a later word wins where they overlap.
    RuleCase{u"ab", {kCaseOff, words({u"AB"_qs, u"b"_qs})}, u"Ab"},
    RuleCase{u"aaa", {kCaseOff, words({u"AA"_qs})}, u"AAa"},
    RuleCase{u"new iphone", {words({})}, u"New Iphone"},
    // No style flag: the empty text.
    RuleCase{u"name.txt", {{"convertCaseCamelCaseRadio", no()}}, u".txt"}));

// An empty string, an accented letter and an underscore are all rejected, while plain letters and
// digits pass.
TEST(ConvertCaseRuleParts, WordTest)
{
    EXPECT_TRUE(RenamingRuleConvertCase::isStringAlphaNumeric(u"abcXYZ019"));
    EXPECT_FALSE(RenamingRuleConvertCase::isStringAlphaNumeric(u""));
    EXPECT_FALSE(RenamingRuleConvertCase::isStringAlphaNumeric(u"caf\u00E9"));
    EXPECT_FALSE(RenamingRuleConvertCase::isStringAlphaNumeric(u"a_b"));
}
