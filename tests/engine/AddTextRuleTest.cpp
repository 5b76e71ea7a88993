#include "engine/rules/RenamingRuleAddText.h"
#include "support/RuleCases.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

struct AddTextCase
{
    const char16_t *name;
    QList<OptionValue> options;
    const char16_t *expected;
};

QVariant yes() { return true; }
QVariant no() { return false; }
QVariant n(qint64 v) { return QVariant::fromValue(v); }
QVariant s(const char16_t *t) { return QString::fromUtf16(t); }

// Anchor mode with the text X.
QList<OptionValue> anchored(const char16_t *anchor, const char16_t *from, qint64 occurrence, qint64 shift)
{
    return {{"addTextInsertText", tokenText(u"X")},   {"addTextPlaceItAtEndRadio", no()},
            {"addTextPlaceItAtCharTextRadio", yes()}, {"addTextPlaceCharacter", s(anchor)},
            {"addTextPlaceCharacterFrom", s(from)},   {"addTextPlaceCharacterOccurence", n(occurrence)},
            {"addTextPlaceCharacterShift", n(shift)}};
}

} // namespace

class AddTextRule : public ::testing::TestWithParam<AddTextCase>
{
};

TEST_P(AddTextRule, InsertsAtThePlacement)
{
    const AddTextCase &c = GetParam();
    RenamingRuleAddText rule;
    setOptions(rule, c.options);
    EXPECT_EQ(applied(rule, QString::fromUtf16(c.name), {{u"Title"_qs, u"T:1"_qs}}), QString::fromUtf16(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, AddTextRule, ::testing::Values(
    // A new rule changes nothing.
    AddTextCase{u"photo.jpg", {}, u"photo.jpg"},
    AddTextCase{u"photo.jpg", {{"addTextInsertText", tokenText(u"-new")}}, u"photo-new.jpg"},
    AddTextCase{u"photo.jpg", {{"addTextInsertText", tokenText(u"-new")}, {"addTextIgnoreFileExtensionCheckBox", no()}},
                u"photo.jpg-new"},
    AddTextCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtStartRadio", yes()}}, u"Xabcde"},
    // From the start: clamped both ways.
    AddTextCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtEndRadio", no()},
                           {"addTextPlaceItAtPositionFromStartRadio", yes()}, {"addTextPlacePositionFromStart", n(2)}},
                u"abXcde"},
    AddTextCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtEndRadio", no()},
                           {"addTextPlaceItAtPositionFromStartRadio", yes()}, {"addTextPlacePositionFromStart", n(100)}},
                u"abcdeX"},
    AddTextCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtEndRadio", no()},
                           {"addTextPlaceItAtPositionFromStartRadio", yes()}, {"addTextPlacePositionFromStart", n(-3)}},
                u"Xabcde"},
    // From the end.
    AddTextCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtEndRadio", no()},
                           {"addTextPlaceItAtPositionFromEndRadio", yes()}, {"addTextPlacePositionFromEnd", n(2)}},
                u"abcXde"},
    AddTextCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtEndRadio", no()},
                           {"addTextPlaceItAtPositionFromEndRadio", yes()}, {"addTextPlacePositionFromEnd", n(99)}},
                u"Xabcde"},
    // Anchored.
    AddTextCase{u"a-b-c", anchored(u"-", u"Beginning", 1, 0), u"aX-b-c"},
    AddTextCase{u"a-b-c", anchored(u"-", u"Beginning", 1, 1), u"a-Xb-c"},
    AddTextCase{u"a-b-c", anchored(u"-", u"End", 1, 0), u"a-bX-c"},
    AddTextCase{u"a-b-c", anchored(u"-", u"Beginning", 5, 0), u"Xa-b-c"},
    AddTextCase{u"a-b-c", anchored(u"-", u"Beginning", 5, 2), u"a-Xb-c"},
    AddTextCase{u"a-b-c", anchored(u"-", u"End", 5, 0), u"a-b-cX"},
    AddTextCase{u"a-b-c", anchored(u"-", u"End", 5, -1), u"a-b-Xc"},
    AddTextCase{u"a-b-c", anchored(u"-", u"Beginning", 0, 0), u"Xa-b-c"},
    AddTextCase{u"a-b-c", anchored(u"-", u"End", 0, 0), u"a-b-cX"},
    AddTextCase{u"a-b-c", anchored(u"", u"End", 1, 0), u"Xa-b-c"},
    // The anchor is matched with case, but canonically equivalent forms match.
    AddTextCase{u"a-B-b", anchored(u"b", u"Beginning", 1, 0), u"a-B-Xb"},
    AddTextCase{u"cafe\u0301-caf\u00e9", anchored(u"caf\u00e9", u"End", 1, 0), u"cafe\u0301-Xcaf\u00e9"},
    // Tokens: a value ':' becomes '.', a missing key adds nothing.
    AddTextCase{u"a", {{"addTextInsertText", tokenText(u"[:Title:]")}}, u"a[T.1]"},
    AddTextCase{u"a", {{"addTextInsertText", tokenText(u"[:Missing:]")}}, u"a[]"},
    // Several flags YES: start, end, from start, from end, anchor; none YES gives 0.
    AddTextCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtStartRadio", yes()}}, u"Xabcde"},
    AddTextCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtPositionFromStartRadio", yes()},
                           {"addTextPlacePositionFromStart", n(2)}},
                u"abcdeX"},
    AddTextCase{u"abcde", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtEndRadio", no()}}, u"Xabcde"},
    // Absent options read as NO, 0 and the empty text; the extension is then kept in the name.
    AddTextCase{u"ab.c", {{"addTextInsertText", tokenText(u"X")}, {"addTextPlaceItAtEndRadio", QVariant()},
                          {"addTextIgnoreFileExtensionCheckBox", QVariant()}},
                u"Xab.c"},
    AddTextCase{u"ab.c", {{"addTextInsertText", QVariant()}}, u"ab.c"},
    // A plain text option (as an old archive may hold) works as well.
    AddTextCase{u"ab", {{"addTextInsertText", s(u"X")}}, u"abX"}));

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
    EXPECT_FALSE(rule.option(u"addTextPlaceItAtStartRadio"_qs).isValid());
    EXPECT_EQ(rule.option(u"addTextPlaceCharacter"_qs), QVariant(u"-"_qs));
    EXPECT_EQ(rule.option(u"addTextPlaceCharacterFrom"_qs), QVariant(u"Beginning"_qs));
    EXPECT_EQ(rule.integerAt(RenamingRuleAddText::PlaceCharacterOccurence), 1);
    EXPECT_TRUE(rule.shouldIgnoreFileExtension());
    rule.setOption(u"addTextIgnoreFileExtensionCheckBox"_qs, QVariant());
    EXPECT_FALSE(rule.shouldIgnoreFileExtension());
}
