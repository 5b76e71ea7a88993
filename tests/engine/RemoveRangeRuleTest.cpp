#include "engine/rules/RenamingRuleRemoveRange.h"
#include "support/RuleCases.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

// The start group with one mode YES, the end group with another.
QList<OptionValue> startAt(const char *radio, QList<OptionValue> more = {})
{
    return QList<OptionValue>{{"removeRangeStartAtFirstRadio", no()}, {radio, yes()}} + more;
}

QList<OptionValue> endAt(const char *radio, QList<OptionValue> more = {})
{
    return QList<OptionValue>{{"removeRangeEndAtCharacterRadio", no()}, {radio, yes()}} + more;
}

} // namespace

class RemoveRangeRule : public RuleCaseTest
{
};

TEST_P(RemoveRangeRule, Removes)
{
    check(u"RenamingRuleRemoveRange"_qs);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveRangeRule, ::testing::Values(
    // The worked example on abc-def-ghi.
    RuleCase{u"abc-def-ghi", {}, u"-def-ghi"},
    RuleCase{u"abc-def-ghi",
             startAt("removeRangeStartAtCharacterRadio", {{"removeRangeStartCharacterShift", n(1)}})
                 + endAt("removeRangeEndAtLastRadio"),
             u"abc-"},
    RuleCase{u"abc-def-ghi",
             startAt("removeRangeStartAtPositionFromStartRadio", {{"removeRangeStartPositionFromStart", n(2)}})
                 + endAt("removeRangeEndAtPositionFromEndRadio", {{"removeRangeEndPositionFromEnd", n(2)}}),
             u"abhi"},
    RuleCase{u"abc-def-ghi",
             startAt("removeRangeStartAtCharacterRadio", {{"removeRangeStartCharacterFrom", s(u"End")}}),
             u"abc-ghi"},
    RuleCase{u"abc-def-ghi",
             startAt("removeRangeStartAtPositionFromStartRadio", {{"removeRangeStartPositionFromStart", n(100)}})
                 + endAt("removeRangeEndAtLastRadio"),
             u"abc-def-ghi"},
    // A new rule: everything before the first hyphen; none leaves the name.
    RuleCase{u"abc-def.txt", {}, u"-def.txt"},
    RuleCase{u"abcdef", {}, u"abcdef"},
    // A start after the end removes the same stretch as the two swapped.
    RuleCase{u"abcdefg",
             startAt("removeRangeStartAtPositionFromStartRadio", {{"removeRangeStartPositionFromStart", n(4)}})
                 + endAt("removeRangeEndAtPositionFromStartRadio", {{"removeRangeEndPositionFromStart", n(1)}}),
             u"aefg"},
    // No end flag: the end is 0, so everything before the start goes.
    RuleCase{u"abcdef",
             startAt("removeRangeStartAtPositionFromStartRadio", {{"removeRangeStartPositionFromStart", n(4)}})
                 + QList<OptionValue>{{"removeRangeEndAtCharacterRadio", no()}},
             u"ef"},
    // A from-end distance beyond the name gives 0.
    RuleCase{u"abcdef",
             startAt("removeRangeStartAtPositionFromEndRadio", {{"removeRangeStartPositionFromEnd", n(99)}})
                 + endAt("removeRangeEndAtLastRadio"),
             u""},
    RuleCase{u"a-b.txt", endAt("removeRangeEndAtLastRadio", {{"removeRangeIgnoreFileExtensionCheckBox", no()}}), u""},
    RuleCase{u"", {}, u""}));
