/*
 * Tests the add-text renaming rule through a table of RuleCase entries. Each case gives a name,
 * the rule's options and the expected result. The check call runs the named rule class with a
 * Title value of "T:1" in its metadata. The cases cover every placement mode, clamping of
 * positions that fall outside the name, anchor matching, token filling, which placement flag wins,
 * and absent options. A separate test pins the rule's name, class name, default options and
 * archived option names.
 */
#include "engine/rules/RenamingRuleAddText.h"
#include "support/RuleCases.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

// Anchor mode with the text X.
QList<OptionValue> anchored(const char16_t *anchor, const char16_t *from, qint64 occurrence, qint64 shift)
{
    // Turns off the default end placement, so the anchor placement decides where X goes.
    return {{"addTextInsertText", tokenText(u"X")},   {"addTextPlaceItAtEndRadio", no()},
            {"addTextPlaceItAtCharTextRadio", yes()}, {"addTextPlaceCharacter", s(anchor)},
            {"addTextPlaceCharacterFrom", s(from)},   {"addTextPlaceCharacterOccurence", n(occurrence)},
            {"addTextPlaceCharacterShift", n(shift)}};
}

} // namespace

class AddTextRule : public RuleCaseTest
{
};

TEST_P(AddTextRule, InsertsAtThePlacement)
{
    // The Title value holds a ':', so the token case can show it becoming '.'.
    check(u"RenamingRuleAddText"_qs, {{u"Title"_qs, u"T:1"_qs}});
}

// Positions beyond the name clamp to its ends. An anchor occurrence past the count, or 0, falls
// back to the start when counting from the Beginning and to the end when counting from the End.
// The shift then moves from there, so Beginning 5 with a shift of 2 gives "a-Xb-c". An empty
// anchor inserts at the start even from the End. When several flags are set, the earlier one in
// the listed order wins. The second case of that group gets "abcdeX" because end placement is on
// without being set and outranks from-start.
INSTANTIATE_TEST_SUITE_P(Cases, AddTextRule, ::testing::Values(
    // A new rule changes nothing.
    RuleCase{u"photo.jpg", {}, u"photo.jpg"},
    RuleCase{u"photo.jpg", {{"addTextInsertText", tokenText(u"-new")}}, u"photo-new.jpg"},
    RuleCase{u"photo.jpg", {{"addTextInsertText", tokenText(u"-new")}, {"addTextIgnoreFileExtensionCheckBox", no()}},
                u"photo.jpg-new"},
    RuleCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtStartRadio", yes()}}, u"Xabcde"},
    // From the start: clamped both ways.
    RuleCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtEndRadio", no()},
                           {"addTextPlaceItAtPositionFromStartRadio", yes()}, {"addTextPlacePositionFromStart", n(2)}},
                u"abXcde"},
    RuleCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtEndRadio", no()},
                           {"addTextPlaceItAtPositionFromStartRadio", yes()}, {"addTextPlacePositionFromStart", n(100)}},
                u"abcdeX"},
    RuleCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtEndRadio", no()},
                           {"addTextPlaceItAtPositionFromStartRadio", yes()}, {"addTextPlacePositionFromStart", n(-3)}},
                u"Xabcde"},
    // From the end.
    RuleCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtEndRadio", no()},
                           {"addTextPlaceItAtPositionFromEndRadio", yes()}, {"addTextPlacePositionFromEnd", n(2)}},
                u"abcXde"},
    RuleCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtEndRadio", no()},
                           {"addTextPlaceItAtPositionFromEndRadio", yes()}, {"addTextPlacePositionFromEnd", n(99)}},
                u"Xabcde"},
    // Anchored.
    RuleCase{u"a-b-c", anchored(u"-", u"Beginning", 1, 0), u"aX-b-c"},
    RuleCase{u"a-b-c", anchored(u"-", u"Beginning", 1, 1), u"a-Xb-c"},
    RuleCase{u"a-b-c", anchored(u"-", u"End", 1, 0), u"a-bX-c"},
    RuleCase{u"a-b-c", anchored(u"-", u"Beginning", 5, 0), u"Xa-b-c"},
    RuleCase{u"a-b-c", anchored(u"-", u"Beginning", 5, 2), u"a-Xb-c"},
    RuleCase{u"a-b-c", anchored(u"-", u"End", 5, 0), u"a-b-cX"},
    RuleCase{u"a-b-c", anchored(u"-", u"End", 5, -1), u"a-b-Xc"},
    RuleCase{u"a-b-c", anchored(u"-", u"Beginning", 0, 0), u"Xa-b-c"},
    RuleCase{u"a-b-c", anchored(u"-", u"End", 0, 0), u"a-b-cX"},
    RuleCase{u"a-b-c", anchored(u"", u"End", 1, 0), u"Xa-b-c"},
    // The anchor is matched with case, but canonically equivalent forms match.
    RuleCase{u"a-B-b", anchored(u"b", u"Beginning", 1, 0), u"a-B-Xb"},
    RuleCase{u"cafe\u0301-caf\u00e9", anchored(u"caf\u00e9", u"End", 1, 0), u"cafe\u0301-Xcaf\u00e9"},
    // Tokens: a value ':' becomes '.', a missing key adds nothing.
    RuleCase{u"a", {{"addTextInsertText", tokenText(u"[:Title:]")}}, u"a[T.1]"},
    RuleCase{u"a", {{"addTextInsertText", tokenText(u"[:Missing:]")}}, u"a[]"},
    // Several flags YES: start, end, from start, from end, anchor; none YES gives 0.
    RuleCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtStartRadio", yes()}}, u"Xabcde"},
    RuleCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtPositionFromStartRadio", yes()},
                           {"addTextPlacePositionFromStart", n(2)}},
                u"abcdeX"},
    RuleCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtEndRadio", no()}}, u"Xabcde"},
    // Absent options read as NO, 0 and the empty text; the extension is then kept in the name.
    RuleCase{u"ab.c", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtEndRadio", QVariant()},
                          {"addTextIgnoreFileExtensionCheckBox", QVariant()}},
                u"Xab.c"},
    RuleCase{u"ab.c", {{"addTextInsertText", QVariant()}}, u"ab.c"},
    // A plain text option (as an old archive may hold) works as well.
    RuleCase{u"ab", {{"addTextInsertText", s(u"X")}}, u"abX"}));

TEST(AddTextRuleKind, NameDefaultsAndExtensionOption)
{
    RenamingRuleAddText rule;
    EXPECT_EQ(rule.name(), u"Add Text"_qs);
    EXPECT_EQ(rule.className(), u"RenamingRuleAddText"_qs);
    EXPECT_TRUE(rule.enabled());
    EXPECT_FALSE(rule.disclosureBtnMode());
    EXPECT_EQ(rule.archivedOptionNames(),
              (QStringList{u"addTextInsertText"_qs, u"addTextPlaceItAtStartRadio"_qs, u"addTextPlaceItAtEndRadio"_qs,
                           u"addTextPlaceItAtPositionFromStartRadio"_qs, u"addTextPlaceItAtPositionFromEndRadio"_qs,
                           u"addTextPlaceItAtCharTextRadio"_qs, u"addTextPlacePositionFromStart"_qs,
                           u"addTextPlacePositionFromEnd"_qs, u"addTextPlaceCharacter"_qs,
                           u"addTextPlaceCharacterFrom"_qs, u"addTextPlaceCharacterOccurence"_qs,
                           u"addTextPlaceCharacterShift"_qs, u"addTextIgnoreFileExtensionCheckBox"_qs}));
    // The start radio has no stored default, while the anchor defaults to "-", counted from the
    // Beginning, first occurrence.
    EXPECT_FALSE(rule.option(u"addTextPlaceItAtStartRadio"_qs).isValid());
    EXPECT_EQ(rule.option(u"addTextPlaceCharacter"_qs), QVariant(u"-"_qs));
    EXPECT_EQ(rule.option(u"addTextPlaceCharacterFrom"_qs), QVariant(u"Beginning"_qs));
    EXPECT_EQ(rule.integerAt(RenamingRuleAddText::PlaceCharacterOccurence), 1);
    // Ignoring the extension is on by default. Clearing the option to an invalid QVariant turns it
    // off, which matches the table case where an absent option keeps the extension in the name.
    EXPECT_TRUE(rule.shouldIgnoreFileExtension());
    rule.setOption(u"addTextIgnoreFileExtensionCheckBox"_qs, QVariant());
    EXPECT_FALSE(rule.shouldIgnoreFileExtension());
}
