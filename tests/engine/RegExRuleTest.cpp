#include "engine/rules/RenamingRuleRegEx.h"
#include "support/RuleCases.h"
#include "support/HangGuard.h"

#include <QFont>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

QList<OptionValue> regex(const char16_t *pattern, const char16_t *with, QList<OptionValue> more = {})
{
    QList<OptionValue> o{{"regExCustomReplaceText", QVariant::fromValue(AttributedString(QString::fromUtf16(pattern)))},
                         {"regExCustomWithText", tokenText(with)}};
    return o + more;
}

const MetaDictionary kMeta{{u"Title"_qs, u"$1"_qs}, {u"Dollar"_qs, u"$"_qs}};

} // namespace

class RegExRule : public RuleCaseTest
{
};

TEST_P(RegExRule, ReplacesMatches)
{
    check(u"RenamingRuleRegEx"_qs, kMeta);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegExRule, ::testing::Values(
    // A new rule, an absent or empty pattern: unchanged.
    RuleCase{u"photo.jpg", {}, u"photo.jpg"},
    RuleCase{u"photo", {{"regExCustomReplaceText", QVariant()}, {"regExCustomWithText", tokenText(u"x")}}, u"photo"},
    RuleCase{u"IMG 12 of 345", regex(u"([0-9]+)", u"#$1"), u"IMG #12 of #345"},
    // Case: the default matches with case; the option off ignores it, as does an absent option.
    RuleCase{u"IMG", regex(u"img", u"x"), u"IMG"},
    RuleCase{u"IMG", regex(u"img", u"x", {{"regExCaseSensitiveCheckBox", no()}}), u"x"},
    RuleCase{u"IMG", regex(u"img", u"x", {{"regExCaseSensitiveCheckBox", QVariant()}}), u"x"},
    RuleCase{u"photo.jpg", regex(u"^", u"New "), u"New photo.jpg"},
    RuleCase{u"photo.jpg", regex(u"$", u"-1"), u"photo-1.jpg"},
    RuleCase{u"photo.jpg", regex(u"$", u"-1", {{"regExIgnoreFileExtensionCheckBox", no()}}), u"photo.jpg-1"},
    RuleCase{u"photo.jpg", regex(u"jpg", u"x", {{"regExIgnoreFileExtensionCheckBox", QVariant()}}), u"photo.x"},
    RuleCase{u"a1b22", regex(u"[0-9]", u""), u"ab"},
    RuleCase{u"abc", regex(u"x*", u"-"), u"-a-b-c-"},
    RuleCase{u"a+b", regex(u"\\+", u"\\$"), u"a$b"},
    // Patterns that do not compile.
    RuleCase{u"a(b", regex(u"(b", u"x"), u"a(b"},
    RuleCase{u"ab", regex(u"[", u"x"), u"ab"},
    // Template errors leave the name whole: a group the pattern lacks, a lone "$".
    RuleCase{u"ab", regex(u"(a)", u"$2"), u"ab"},
    RuleCase{u"ab", regex(u"a", u"x$"), u"ab"},
    // Tokens: expanded in the template, where their values act as template syntax; a missing one adds nothing.
    RuleCase{u"ab", regex(u"(a)", u"<:Title:>"), u"<a>b"},
    RuleCase{u"ab", regex(u"(a)", u"<:Missing:>"), u"<>b"},
    RuleCase{u"ab", regex(u"a", u":Dollar:"), u"ab"},
    // The pattern is never expanded: ":Title:" is plain text there.
    RuleCase{u"x:Title:", regex(u":Title:", u"y"), u"xy"},
    // Unicode in ICU syntax.
    RuleCase{u"caf\u00e9 1", regex(u"\\p{L}+", u"w"), u"w 1"}));

TEST(RegExRuleKind, CatastrophicBacktrackingTimesOutAndLeavesTheName)
{
    // The "x" matches before the nested quantifier runs away: the time-out
    // must still leave the whole name as it was, not half replaced.
    const QString name = u"x"_qs + QString(40, u'a') + u"!x"_qs;
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"x|(a+)+$", u"-y-"}, {u"x|((a|aa)*)*c", u"-y-"}, {u"x|(\\w+\\s?)*$", u"-y-y"}};
    for (const auto &[pattern, shortResult] : cases) {
        RenamingRuleRegEx rule;
        setOptions(rule, regex(pattern, u"y"));
        const quillon::testing::HangGuard guard;   // the name left whole shows the time-out
        EXPECT_EQ(applied(rule, name), name) << QString::fromUtf16(pattern).toStdString();
        // A short name with the same rule still works.
        EXPECT_EQ(applied(rule, u"-x-"_qs), QString::fromUtf16(shortResult));
    }
}

TEST(RegExRuleKind, RunawayPatternStopsMatchingForTheRestOfThePass)
{
    RenamingRuleRegEx rule;
    setOptions(rule, regex(u"x|(a+)+$", u"y"));
    const QString runaway = u"x"_qs + QString(40, u'a') + u"!x"_qs;
    FileList files;
    for (int i = 0; i < 4; ++i)
        files.append(File::fromPath(u"/tmp/"_qs + runaway, false));
    files.append(File::fromPath(u"/tmp/-x-"_qs, false));
    rule.prepareForPass(files);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rule.applyRuleWithString(runaway, *files[i], files), runaway);
    // Three limit hits in this pass: the short name is left as it is too.
    EXPECT_EQ(rule.applyRuleWithString(u"-x-"_qs, *files[4], files), u"-x-"_qs);
    // The next pass tries again.
    rule.prepareForPass(files);
    EXPECT_EQ(rule.applyRuleWithString(u"-x-"_qs, *files[4], files), u"-y-"_qs);
}

TEST(RegExRuleKind, CompilesOncePerPatternAndFollowsChanges)
{
    RenamingRuleRegEx rule;
    setOptions(rule, regex(u"a", u"b"));
    EXPECT_EQ(applied(rule, u"aA"_qs), u"bA"_qs);
    // Changing the pattern or the case option between calls recompiles.
    rule.setOption(u"regExCaseSensitiveCheckBox"_qs, false);
    EXPECT_EQ(applied(rule, u"aA"_qs), u"bb"_qs);
    rule.setOption(u"regExCustomReplaceText"_qs, QVariant::fromValue(AttributedString(u"A"_qs)));
    EXPECT_EQ(applied(rule, u"aAx"_qs), u"bbx"_qs);
    rule.setOption(u"regExCustomReplaceText"_qs, QVariant::fromValue(AttributedString(u"("_qs)));
    EXPECT_EQ(applied(rule, u"aAx"_qs), u"aAx"_qs);
    rule.setOption(u"regExCustomReplaceText"_qs, QVariant::fromValue(AttributedString(u"x"_qs)));
    EXPECT_EQ(applied(rule, u"aAx"_qs), u"aAb"_qs);
}

TEST(RegExRuleKind, NameDefaultsAndDescription)
{
    RenamingRuleRegEx rule;
    EXPECT_EQ(rule.name(), u"RegEx"_qs);
    EXPECT_EQ(rule.archivedOptionNames(),
              (QStringList{u"regExCustomReplaceText"_qs, u"regExCustomWithText"_qs, u"regExDescription"_qs,
                           u"regExCaseSensitiveCheckBox"_qs, u"regExIgnoreFileExtensionCheckBox"_qs}));
    EXPECT_EQ(rule.option(u"regExCaseSensitiveCheckBox"_qs), QVariant(true));
    EXPECT_TRUE(rule.shouldIgnoreFileExtension());

    const AttributedString description = rule.attributedTextAt(RenamingRuleRegEx::Description);
    EXPECT_EQ(description.string(), u"My RegEx - by: Me\nMy RegEx description"_qs);
    ASSERT_EQ(description.runs().size(), 2);
    EXPECT_EQ(description.runs()[0].length, 17);
    const QVariantMap title = description.runs()[0].attributes;
    EXPECT_EQ(title.value(AttributedString::kUnderlineStyleAttributeName).toInt(), 2);
    const QFont font = title.value(AttributedString::kFontAttributeName).value<QFont>();
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.pointSize(), 12);
    EXPECT_TRUE(description.runs()[1].attributes.isEmpty());
}
