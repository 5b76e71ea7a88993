#include "engine/rules/RenamingRuleRemoveRange.h"
#include "support/RuleTestUtil.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

struct RangeCase
{
    const char16_t *name;
    OptionValues options;
    const char16_t *expected;
};

QString q(const char16_t *s) { return QString::fromUtf16(s); }

const QVariant yes(true), no(false);
QVariant n(qint64 v) { return QVariant::fromValue(v); }

// The start group with one mode YES.
OptionValues startAt(const QString &radio)
{
    return {{u"removeRangeStartAtFirstRadio"_qs, no}, {radio, yes}};
}

} // namespace

TEST(RemoveRangeRule, Table)
{
    const auto endCharacter = u"removeRangeEndAtCharacterRadio"_qs;
    const auto endLast = u"removeRangeEndAtLastRadio"_qs;
    const RangeCase cases[] = {
        // The worked example on abc-def-ghi.
        {u"abc-def-ghi", {}, u"-def-ghi"},
        {u"abc-def-ghi",
         {{u"removeRangeStartAtFirstRadio"_qs, no}, {u"removeRangeStartAtCharacterRadio"_qs, yes},
          {u"removeRangeStartCharacterShift"_qs, n(1)}, {endCharacter, no}, {endLast, yes}},
         u"abc-"},
        {u"abc-def-ghi",
         {{u"removeRangeStartAtFirstRadio"_qs, no}, {u"removeRangeStartAtPositionFromStartRadio"_qs, yes},
          {u"removeRangeStartPositionFromStart"_qs, n(2)}, {endCharacter, no},
          {u"removeRangeEndAtPositionFromEndRadio"_qs, yes}, {u"removeRangeEndPositionFromEnd"_qs, n(2)}},
         u"abhi"},
        {u"abc-def-ghi",
         {{u"removeRangeStartAtFirstRadio"_qs, no}, {u"removeRangeStartAtCharacterRadio"_qs, yes},
          {u"removeRangeStartCharacterFrom"_qs, u"End"_qs}},
         u"abc-ghi"},
        {u"abc-def-ghi",
         {{u"removeRangeStartAtFirstRadio"_qs, no}, {u"removeRangeStartAtPositionFromStartRadio"_qs, yes},
          {u"removeRangeStartPositionFromStart"_qs, n(100)}, {endCharacter, no}, {endLast, yes}},
         u"abc-def-ghi"},
        // The extension is set aside by default.
        {u"abc-def.txt", {}, u"-def.txt"},
        {u"abcdef", {}, u"abcdef"},
        // No end flag: the end is 0, so everything before the start goes.
        {u"abcdef",
         {{u"removeRangeStartAtFirstRadio"_qs, no}, {u"removeRangeStartAtPositionFromStartRadio"_qs, yes},
          {u"removeRangeStartPositionFromStart"_qs, n(4)}, {endCharacter, no}},
         u"ef"},
        // A from-end distance beyond the name gives 0.
        {u"abcdef",
         {{u"removeRangeStartAtFirstRadio"_qs, no}, {u"removeRangeStartAtPositionFromEndRadio"_qs, yes},
          {u"removeRangeStartPositionFromEnd"_qs, n(99)}, {endCharacter, no}, {endLast, yes}},
         u""},
        {u"a-b.txt", {{u"removeRangeIgnoreFileExtensionCheckBox"_qs, no}, {endCharacter, no}, {endLast, yes}}, u""},
        {u"", {}, u""},
    };
    for (const RangeCase &c : cases) {
        auto rule = std::make_shared<RenamingRuleRemoveRange>();
        setOptions(*rule, c.options);
        EXPECT_EQ(applyToName(rule, q(c.name)), q(c.expected)) << QString::fromUtf16(c.name).toStdString();
    }
}

TEST(RemoveRangeRule, SwappedPositionsRemoveTheSameStretch)
{
    auto forward = std::make_shared<RenamingRuleRemoveRange>();
    setOptions(*forward, startAt(u"removeRangeStartAtPositionFromStartRadio"_qs));
    setOptions(*forward, {{u"removeRangeStartPositionFromStart"_qs, n(1)},
                          {u"removeRangeEndAtCharacterRadio"_qs, no},
                          {u"removeRangeEndAtPositionFromStartRadio"_qs, yes},
                          {u"removeRangeEndPositionFromStart"_qs, n(4)}});
    auto backward = std::make_shared<RenamingRuleRemoveRange>();
    setOptions(*backward, startAt(u"removeRangeStartAtPositionFromStartRadio"_qs));
    setOptions(*backward, {{u"removeRangeStartPositionFromStart"_qs, n(4)},
                           {u"removeRangeEndAtCharacterRadio"_qs, no},
                           {u"removeRangeEndAtPositionFromStartRadio"_qs, yes},
                           {u"removeRangeEndPositionFromStart"_qs, n(1)}});
    EXPECT_EQ(applyToName(forward, u"abcdefg"_qs), u"aefg"_qs);
    EXPECT_EQ(applyToName(backward, u"abcdefg"_qs), u"aefg"_qs);
}
