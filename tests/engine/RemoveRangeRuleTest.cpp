#include "engine/rules/RenamingRuleRemoveRange.h"
#include "support/RuleCases.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

struct RangeCase
{
    const char16_t *name;
    QList<OptionValue> options;
    const char16_t *expected;
};

QString q(const char16_t *s) { return QString::fromUtf16(s); }

const QVariant yes(true), no(false);
QVariant n(qint64 v) { return QVariant::fromValue(v); }

// The start group with one mode YES.
QList<OptionValue> startAt(const char *radio)
{
    return {{"removeRangeStartAtFirstRadio", no}, {radio, yes}};
}

} // namespace

TEST(RemoveRangeRule, Table)
{
    const char *const endCharacter = "removeRangeEndAtCharacterRadio";
    const char *const endLast = "removeRangeEndAtLastRadio";
    const RangeCase cases[] = {
        // The worked example on abc-def-ghi.
        {u"abc-def-ghi", {}, u"-def-ghi"},
        {u"abc-def-ghi",
         {{"removeRangeStartAtFirstRadio", no}, {"removeRangeStartAtCharacterRadio", yes},
          {"removeRangeStartCharacterShift", n(1)}, {endCharacter, no}, {endLast, yes}},
         u"abc-"},
        {u"abc-def-ghi",
         {{"removeRangeStartAtFirstRadio", no}, {"removeRangeStartAtPositionFromStartRadio", yes},
          {"removeRangeStartPositionFromStart", n(2)}, {endCharacter, no},
          {"removeRangeEndAtPositionFromEndRadio", yes}, {"removeRangeEndPositionFromEnd", n(2)}},
         u"abhi"},
        {u"abc-def-ghi",
         {{"removeRangeStartAtFirstRadio", no}, {"removeRangeStartAtCharacterRadio", yes},
          {"removeRangeStartCharacterFrom", u"End"_qs}},
         u"abc-ghi"},
        {u"abc-def-ghi",
         {{"removeRangeStartAtFirstRadio", no}, {"removeRangeStartAtPositionFromStartRadio", yes},
          {"removeRangeStartPositionFromStart", n(100)}, {endCharacter, no}, {endLast, yes}},
         u"abc-def-ghi"},
        // The extension is set aside by default.
        {u"abc-def.txt", {}, u"-def.txt"},
        {u"abcdef", {}, u"abcdef"},
        // No end flag: the end is 0, so everything before the start goes.
        {u"abcdef",
         {{"removeRangeStartAtFirstRadio", no}, {"removeRangeStartAtPositionFromStartRadio", yes},
          {"removeRangeStartPositionFromStart", n(4)}, {endCharacter, no}},
         u"ef"},
        // A from-end distance beyond the name gives 0.
        {u"abcdef",
         {{"removeRangeStartAtFirstRadio", no}, {"removeRangeStartAtPositionFromEndRadio", yes},
          {"removeRangeStartPositionFromEnd", n(99)}, {endCharacter, no}, {endLast, yes}},
         u""},
        {u"a-b.txt", {{"removeRangeIgnoreFileExtensionCheckBox", no}, {endCharacter, no}, {endLast, yes}}, u""},
        {u"", {}, u""},
    };
    for (const RangeCase &c : cases) {
        auto rule = std::make_shared<RenamingRuleRemoveRange>();
        setOptions(*rule, c.options);
        EXPECT_EQ(applied(*rule, q(c.name)), q(c.expected)) << QString::fromUtf16(c.name).toStdString();
    }
}

TEST(RemoveRangeRule, SwappedPositionsRemoveTheSameStretch)
{
    auto forward = std::make_shared<RenamingRuleRemoveRange>();
    setOptions(*forward, startAt("removeRangeStartAtPositionFromStartRadio"));
    setOptions(*forward, {{"removeRangeStartPositionFromStart", n(1)},
                          {"removeRangeEndAtCharacterRadio", no},
                          {"removeRangeEndAtPositionFromStartRadio", yes},
                          {"removeRangeEndPositionFromStart", n(4)}});
    auto backward = std::make_shared<RenamingRuleRemoveRange>();
    setOptions(*backward, startAt("removeRangeStartAtPositionFromStartRadio"));
    setOptions(*backward, {{"removeRangeStartPositionFromStart", n(4)},
                           {"removeRangeEndAtCharacterRadio", no},
                           {"removeRangeEndAtPositionFromStartRadio", yes},
                           {"removeRangeEndPositionFromStart", n(1)}});
    EXPECT_EQ(applied(*forward, u"abcdefg"_qs), u"aefg"_qs);
    EXPECT_EQ(applied(*backward, u"abcdefg"_qs), u"aefg"_qs);
}
