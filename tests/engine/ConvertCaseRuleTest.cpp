#include "engine/rules/RenamingRuleConvertCase.h"
#include "support/RuleCases.h"
#include "support/ScopedLocale.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

struct CaseCase
{
    const char16_t *name;
    QList<OptionValue> options;
    const char16_t *expected;
};

QString q(const char16_t *s) { return QString::fromUtf16(s); }

const QVariant yes(true), no(false);
const char *const kChange = "convertCaseChangeCaseCheckBox";
const char *const kTitle = "convertCaseCamelCaseRadio";
const char *const kPreserve = "convertCasePreserveCasesCheckBox";
const char *const kWords = "convertPreserveWordsTokens";
const char *const kIgnoreExt = "convertCaseIgnoreFileExtensionCheckBox";

QList<OptionValue> style(const char *radio, const QList<OptionValue> &more = {})
{
    QList<OptionValue> values{{kTitle, no}, {radio, yes}};
    values.append(more);
    return values;
}

const char *const kUpper = "convertCaseUppercaseRadio";
const char *const kLower = "convertCaseLowercaseRadio";
const char *const kMixed = "convertCaseMixedCaseRadio";
const char *const kFirst = "convertCaseCapitalizeOnlyFirstLetterRadio";

} // namespace

// Every table runs under each process locale: a Turkish locale must change
// nothing (dotted and dotless i stay out of it).
class ConvertCaseRule : public ::testing::TestWithParam<const char *>
{
};

TEST_P(ConvertCaseRule, Table)
{
    ScopedLocale locale(GetParam());
    ASSERT_TRUE(locale.ok()) << GetParam();
    const CaseCase cases[] = {
        {u"my summer photo.JPG", {}, u"My Summer Photo.JPG"},
        {u"atmosphere.jpg", {}, u"ATMosphere.jpg"},
        {u"new iphone.png", {}, u"New iPhone.png"},
        {u"title in istanbul", {}, u"Title In Istanbul"},
        {u"2nd place", {}, u"2nd Place"},
        {u"(c) owner", {{kWords, QStringList{u"(C)"_qs}}}, u"(C) Owner"},
        {u"shop tm iphone.txt", style(kUpper), u"SHOP TM iPhone.txt"},
        {u"shop tm iphone.txt", style(kUpper, {{kPreserve, no}}), u"SHOP TM IPHONE.txt"},
        {u"stra\u00DFe istanbul", style(kUpper, {{kPreserve, no}}), u"STRASSE ISTANBUL"},
        {u"ABC.TXT", style(kLower), u"abc.TXT"},
        {u"ABC.TXT", style(kLower, {{kIgnoreExt, no}}), u"abc.txt"},
        {u"ISTANBUL I\u0307", style(kLower, {{kPreserve, no}}), u"istanbul i\u0307"},
        {u"my holiday photo 2019", style(kMixed), u"myHolidayPhoto2019"},
        {u"my holiday - photo", style(kMixed), u"myHoliday - photo"},
        {u"ABC DEF", style(kMixed), u"abcDef"},
        {u"photo_1 test", style(kMixed), u"photo_1 test"},
        {u"a  b", style(kMixed), u"a  b"},
        {u"hello wORLD", style(kFirst), u"Hello WORLD"},
        {u"hello  world ", style(kFirst), u"Hello  World "},
        {u"\u00DFa i", style(kFirst, {{kPreserve, no}}), u"Ssa I"},
        // Protection alone; also when the case is not changed.
        {u"IPHONE case", {{kChange, no}}, u"iPhone case"},
        {u"IPHONE case", {{kChange, no}, {kPreserve, no}}, u"IPHONE case"},
        // Words are restored in list order: a later word wins where they overlap.
        {u"ab", {{kChange, no}, {kWords, QStringList{u"AB"_qs, u"b"_qs}}}, u"Ab"},
        {u"aaa", {{kChange, no}, {kWords, QStringList{u"AA"_qs}}}, u"AAa"},
        {u"new iphone", {{kWords, QStringList{}}}, u"New Iphone"},
        // No style flag: the empty text.
        {u"name.txt", {{kTitle, no}}, u".txt"},
    };
    for (const CaseCase &c : cases) {
        auto rule = std::make_shared<RenamingRuleConvertCase>();
        setOptions(*rule, c.options);
        EXPECT_EQ(applied(*rule, q(c.name)), q(c.expected)) << q(c.name).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, ConvertCaseRule, ::testing::ValuesIn(kTestLocales));

TEST(ConvertCaseRuleParts, WordTest)
{
    EXPECT_TRUE(RenamingRuleConvertCase::isStringAlphaNumeric(u"abcXYZ019"));
    EXPECT_FALSE(RenamingRuleConvertCase::isStringAlphaNumeric(u""));
    EXPECT_FALSE(RenamingRuleConvertCase::isStringAlphaNumeric(u"caf\u00E9"));
    EXPECT_FALSE(RenamingRuleConvertCase::isStringAlphaNumeric(u"a_b"));
}
