/*
 * Tests the Move Text rule's small grammar. A side, such as "first", "N chars after start" or "Nth
 * 'c' from end plus K chars", resolves to a position in a name, and a range "{side --> side}"
 * selects the text between two sides. One parameterised suite checks each side on a single worked
 * name under both fallbacks for a side that does not parse. Another checks ranges, and the last
 * tests apply whole rules whose token lists join pieces in list order.
 */
#include "engine/rules/RenamingRuleMoveText.h"
#include "support/RuleCases.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

struct SideCase
{
    const char16_t *side;
    // Position expected when the third argument is false, so a side that does not parse gives 0.
    qint64 startPosition; // default-is-end NO
    // Position expected when the third argument is true, so a side that does not parse gives the
    // name's length, 13.
    qint64 endPosition;   // default-is-end YES
};

struct PieceCase
{
    const char16_t *range;
    const char16_t *name;
    const char16_t *piece;
};

// Positions count from 0, so "last" and every count past the end resolve to 13.
const QString kName = u"2021-05-photo"_qs; // 13 code units, hyphens at 4 and 7

} // namespace

class MoveTextSide : public ::testing::TestWithParam<SideCase>
{
};

TEST_P(MoveTextSide, ResolvesOnTheWorkedName)
{
    const SideCase &c = GetParam();
    const QString side = QString::fromUtf16(c.side);
    EXPECT_EQ(RenamingRuleMoveText::calculatePositionForSingleStringByHumanReadableFormat(side, kName, false),
              c.startPosition);
    EXPECT_EQ(RenamingRuleMoveText::calculatePositionForSingleStringByHumanReadableFormat(side, kName, true),
              c.endPosition);
}

// Where the two columns agree, the side parsed; 0 against 13 marks a rejected side, such as a
// wrong case, a doubled space, a minus sign or a trailing space. Counts clamp to the name's ends,
// even past 64 bits. A missing or out-of-range anchor clamps to the end it was counted from.
// Worked: "4 chars before end" gives 13 - 4 = 9, "1st '-' from end" is the hyphen at 7, and adding
// 1 char gives 8.
INSTANTIATE_TEST_SUITE_P(Grammar, MoveTextSide, ::testing::Values(
    SideCase{u"first", 0, 0},
    SideCase{u"last", 13, 13},
    SideCase{u"First", 0, 13},
    SideCase{u"2 chars after start", 2, 2},
    SideCase{u"+3 chars after start", 3, 3},
    SideCase{u"003 chars after start", 3, 3},
    SideCase{u"99 chars after start", 13, 13},
    SideCase{u"99999999999999999999999 chars after start", 13, 13},
    SideCase{u"4 chars before end", 9, 9},
    SideCase{u"99 chars before end", 0, 0},
    SideCase{u"99999999999999999999999 chars before end", 0, 0},
    SideCase{u"2  chars after start", 0, 13},
    SideCase{u"2\tchars after start", 2, 2},
    SideCase{u"-2 chars after start", 0, 13},
    SideCase{u"1st '-' from beginning", 4, 4},
    SideCase{u"2nd '-' from beginning", 7, 7},
    SideCase{u"2st '-' from beginning", 7, 7},
    SideCase{u"2 '-' from beginning", 7, 7},
    SideCase{u"1st '-' from end", 7, 7},
    SideCase{u"1st '-' from end plus 1 chars", 8, 8},
    SideCase{u"1st '-' from beginning minus 5 chars", 0, 0},
    SideCase{u"1st '-' from end plus 20 chars", 13, 13},
    SideCase{u"1st '-' from end plus 99999999999999999999999 chars", 13, 13},
    SideCase{u"1st '-' from end minus 99999999999999999999999 chars", 0, 0},
    SideCase{u"0th '-' from beginning", 0, 0},
    SideCase{u"0th '-' from end", 13, 13},
    SideCase{u"3rd '-' from beginning", 0, 0},
    SideCase{u"3rd '-' from end", 13, 13},
    SideCase{u"99999999999999999999999th '-' from end", 13, 13},
    SideCase{u"1st 'x' from beginning", 0, 0},
    SideCase{u"1ST '-' from beginning", 0, 13},
    SideCase{u"1st '-' From beginning", 0, 13},
    // The anchor may hold apostrophes (greedy), and it is matched with case.
    SideCase{u"1st ''' from beginning", 0, 0},
    SideCase{u"1st 'P' from beginning", 0, 0},
    SideCase{u"1st 'p' from beginning", 8, 8},
    // Test 3 decides for a side that mentions "chars after start" anywhere.
    SideCase{u"1st 'chars after start' from end", 0, 13},
    SideCase{u"1st '-' from end plus 1 chars ", 0, 13},
    SideCase{u"", 0, 13},
    SideCase{u"nonsense", 0, 13}));

class MoveTextPiece : public ::testing::TestWithParam<PieceCase>
{
};

// The range is resolved whichever side comes first: "4 chars before end" (9) and "2 chars after
// start" (2) select indices 2 to 8 of "2021-05-photo", "21-05-p", in either order.
TEST_P(MoveTextPiece, SelectsThePiece)
{
    const PieceCase &c = GetParam();
    EXPECT_EQ(RenamingRuleMoveText::extractComplexStringByHumanReadableFormat(QString::fromUtf16(c.range),
                                                                             QString::fromUtf16(c.name)),
              QString::fromUtf16(c.piece));
}

// Equal sides give back the whole name rather than an empty piece, as do texts with no " --> " or
// with two of them. The braces are optional, as "first --> 2 chars after start" on "abcd" gives
// "ab", and an empty name gives an empty piece.
INSTANTIATE_TEST_SUITE_P(Ranges, MoveTextPiece, ::testing::Values(
    PieceCase{u"{first --> last}", u"2021-05-photo", u"2021-05-photo"},
    PieceCase{u"{first --> 1st '-' from end}", u"2021-05-photo", u"2021-05"},
    PieceCase{u"{1st '-' from end plus 1 chars --> last}", u"2021-05-photo", u"photo"},
    PieceCase{u"{1st '-' from end --> 1st '-' from end plus 1 chars}", u"2021-05-photo", u"-"},
    PieceCase{u"{4 chars before end --> 2 chars after start}", u"2021-05-photo", u"21-05-p"},
    PieceCase{u"{2 chars after start --> 4 chars before end}", u"2021-05-photo", u"21-05-p"},
    PieceCase{u"{first --> first}", u"2021-05-photo", u"2021-05-photo"},
    PieceCase{u"{last --> last}", u"2021-05-photo", u"2021-05-photo"},
    PieceCase{u"{1st 'x' from end --> last}", u"2021-05-photo", u"2021-05-photo"},
    PieceCase{u"{1st 'x' from beginning --> last}", u"2021-05-photo", u"2021-05-photo"},
    PieceCase{u"{first-->last}", u"2021-05-photo", u"2021-05-photo"},
    PieceCase{u"first last", u"2021-05-photo", u"2021-05-photo"},
    PieceCase{u"{first --> 2 chars after start --> last}", u"2021-05-photo", u"2021-05-photo"},
    // Braces are removed only from their own side.
    PieceCase{u"{first --> 1st '}' from beginning}", u"ab}cd", u"ab}cd"},
    PieceCase{u"{1st '{' from beginning --> last}", u"ab{cd", u"ab{cd"},
    PieceCase{u"{1st '}' from beginning --> last}", u"ab}cd", u"}cd"},
    PieceCase{u"first --> 2 chars after start", u"abcd", u"ab"},
    PieceCase{u"{first --> last}", u"", u""}));

// Each token of moveTextToken selects a piece and the pieces are joined in list order. With the
// extension check on, the pieces come from the name without its extension, which is added back
// once at the end. A missing or empty list leaves only that extension. Worked: "2021-05-photo"
// gives "photo" + "-" + "2021-05". In the damaged list, "abc" gives "a", the 5 is skipped, and
// indices 3 and 2 are swapped to give "c", so the result is "ac".
TEST(MoveTextRuleKind, JoinsPiecesInListOrder)
{
    const struct {
        QVariant list;
        const char16_t *name;
        QVariant ignoreExtension;
        const char16_t *expected;
    } cases[] = {
        {QVariant(), u"photo.jpg", false, u""},
        {QVariant(), u"photo.jpg", true, u".jpg"},
        {QStringList{}, u"photo.jpg", true, u".jpg"},
        {QStringList{u"{1st '-' from end plus 1 chars --> last}"_qs, u"{1st '-' from end --> 1st '-' from end plus 1 chars}"_qs,
                     u"{first --> 1st '-' from end}"_qs},
         u"2021-05-photo", true, u"photo-2021-05"},
        {QStringList{u"{first --> last}"_qs, u"{first --> last}"_qs}, u"photo.jpg", true, u"photophoto.jpg"},
        {QStringList{u"{first --> last}"_qs, u"{first --> last}"_qs}, u"photo.jpg", false, u"photo.jpgphoto.jpg"},
        {QStringList{u"{first --> last}"_qs}, u"photo.jpg", QVariant(), u"photo.jpg"},
        // Other entries of a damaged list are skipped.
        {QVariantList{u"{first --> 1 chars after start}"_qs, 5, u"{last --> 1 chars before end}"_qs}, u"abc", false,
         u"ac"},
    };
    for (const auto &c : cases) {
        RenamingRuleMoveText rule;
        // A fresh rule for every case, so options set in one case cannot leak into the next.
        setOptions(rule, {{"moveTextToken", c.list}, {"moveTextIgnoreFileExtensionCheckBox", c.ignoreExtension}});
        EXPECT_EQ(applied(rule, QString::fromUtf16(c.name)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.name).toStdString();
    }
}

TEST(MoveTextRuleKind, NewRuleKeepsTheNameAndFollowsListChanges)
{
    RenamingRuleMoveText rule;
    EXPECT_EQ(rule.name(), u"Move Text"_qs);
    // Of the archived options, only moveTextToken drives the result, as the end of this test
    // shows.
    EXPECT_EQ(rule.archivedOptionNames().size(), 22);
    EXPECT_EQ(rule.archivedOptionNames().first(), u"moveTextToken"_qs);
    EXPECT_EQ(rule.archivedOptionNames().last(), u"moveTextEndCharacterShift"_qs);
    EXPECT_EQ(rule.option(u"moveTextStartAtFirstRadio"_qs), QVariant(true));
    EXPECT_FALSE(rule.option(u"moveTextEndAtLastRadio"_qs).isValid());
    EXPECT_EQ(rule.option(u"moveTextEndAtCharacterRadio"_qs), QVariant(true));
    // A fresh rule leaves the name as it is, while a rule whose list option is cleared gives an
    // empty base.
    EXPECT_EQ(applied(rule, u"photo.jpg"_qs), u"photo.jpg"_qs);

    rule.setOption(u"moveTextToken"_qs, QStringList{u"{2 chars after start --> last}"_qs});
    // Characters 2 to the end of the stem "photo" are "oto", and the set-aside ".jpg" is put back.
    EXPECT_EQ(applied(rule, u"photo.jpg"_qs), u"oto.jpg"_qs);
    // A builder-state option changes nothing in the result.
    rule.setOption(u"moveTextStartCharacter"_qs, u"o"_qs);
    EXPECT_EQ(applied(rule, u"photo.jpg"_qs), u"oto.jpg"_qs);
}
