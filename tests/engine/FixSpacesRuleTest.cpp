#include "engine/rules/RenamingRuleFixSpaces.h"
#include "support/RuleCases.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

struct FixSpacesCase
{
    const char16_t *name;
    QList<OptionValue> options;
    const char16_t *expected;
};

QString q(const char16_t *s) { return QString::fromUtf16(s); }

} // namespace

TEST(FixSpacesRule, Table)
{
    const QVariant yes(true), no(false);
    const FixSpacesCase cases[] = {
        {u"my__holiday_photos.jpg", {}, u"my holiday photos.jpg"},
        {u"a-b_c", {{"fixSpacesReplaceDashCheckBox", yes}}, u"a b c"},
        {u"a,b.c d", {{"fixSpacesReplaceCommaCheckBox", yes}}, u"a b.c d"},
        {u"a+b%20c", {{"fixSpacesReplaceUrlEncodingCheckBox", yes}}, u"a b c"},
        // "+" first, so "%2+0" is no encoded space.
        {u"x%2+0", {{"fixSpacesReplaceUrlEncodingCheckBox", yes}}, u"x%2 0"},
        {u"myFileName", {{"fixSpacesAddSpaceInFrontOfCapitalsCheckBox", yes}}, u"my File Name"},
        {u"aBcD", {{"fixSpacesAddSpaceInFrontOfCapitalsCheckBox", yes}}, u"a Bc D"},
        {u"ABCDef", {{"fixSpacesAddSpaceInFrontOfCapitalsCheckBox", yes}}, u"ABCDef"},
        {u"\u00E9A", {{"fixSpacesAddSpaceInFrontOfCapitalsCheckBox", yes}}, u"\u00E9A"},
        {u"_aB_", {{"fixSpacesAddSpaceInFrontOfCapitalsCheckBox", yes},
                   {"fixSpacesRemoveLeadingOrTrailingSpacesCheckBox", yes}}, u"a B"},
        {u"photo.final.jpg", {{"fixSpacesReplaceDotCheckBox", yes},
                              {"fixSpacesIgnoreFileExtensionCheckBox", no}}, u"photo final jpg"},
        {u"photo.final.jpg", {{"fixSpacesReplaceDotCheckBox", yes}}, u"photo final.jpg"},
        // Only U+0020 runs collapse; tabs and other spaces are trimmed at the ends only.
        {u"\t\ta\t\tb\u00A0\u00A0c  d\t", {{"fixSpacesRemoveLeadingOrTrailingSpacesCheckBox", yes}},
         u"a\t\tb\u00A0\u00A0c d"},
        {u"\u2003a ", {{"fixSpacesRemoveLeadingOrTrailingSpacesCheckBox", yes}}, u"a"},
        // A line feed is no white space to trim.
        {u" a\n", {{"fixSpacesRemoveLeadingOrTrailingSpacesCheckBox", yes}}, u"a\n"},
        // Everything off: unchanged.
        {u"a__b  c", {{"fixSpacesReplaceUnderscoreCheckBox", no},
                      {"fixSpacesRemoveExtraSpacesCheckBox", QVariant()}}, u"a__b  c"},
        {u"", {}, u""},
    };
    for (const FixSpacesCase &c : cases) {
        auto rule = std::make_shared<RenamingRuleFixSpaces>();
        setOptions(*rule, c.options);
        EXPECT_EQ(applied(*rule, q(c.name)), q(c.expected)) << QString::fromUtf16(c.name).toStdString();
    }
}

TEST(FixSpacesRule, DefaultsAndExtensionFlag)
{
    RenamingRuleFixSpaces rule;
    EXPECT_EQ(rule.name(), u"Fix Spaces"_qs);
    EXPECT_TRUE(rule.shouldIgnoreFileExtension());
    EXPECT_FALSE(rule.optionAt(RenamingRuleFixSpaces::ReplaceDash).isValid());
    rule.setOption(u"fixSpacesIgnoreFileExtensionCheckBox"_qs, QVariant());
    EXPECT_FALSE(rule.shouldIgnoreFileExtension());
}
