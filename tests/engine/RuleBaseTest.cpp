/*
 * Tests RenamingRule's static helpers and the base rule's behaviour: placement arithmetic, value
 * coercion, defaults and delegate notification. PositionFromPlacement drives calculatePositionFor
 * from a table of Placement rows, each holding the full argument list and the expected index. The
 * remaining tests use suffixRule and CountingDelegate from the test support. They check which
 * writes reach the delegate, what happens when the delegate is gone, and how absent or odd values
 * read back.
 */
#include "engine/RenamingRule.h"
#include "support/TestRules.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quillon;
using namespace quillon::testing;

namespace {

// Placement arguments in the order of calculatePositionFor.
struct Placement
{
    // The fields follow calculatePositionFor's parameter order so each table row maps straight
    // onto one call. expected is the index the call must return.
    const char16_t *text;
    QVariant start, end, fromStartRadio, fromEndRadio, charRadio;
    QVariant fromStart, fromEnd;
    QVariant anchor, from, occurrence, shift;
    qint64 expected;
};

// Short builders keep each table row on one or two lines. n wraps the number as qint64, and s
// wraps UTF-16 text as a QString.
QVariant yes() { return true; }
QVariant no() { return false; }
QVariant n(qint64 v) { return QVariant::fromValue(v); }
QVariant s(const char16_t *t) { return QString::fromUtf16(t); }

} // namespace

TEST(RuleBase, PositionFromPlacement)
{
    const QVariant absent;
    const QVariant beginning = s(u"Beginning"), end = s(u"End");
    // With charRadio set the result is the anchor's match index. In "abcabc", "bc" occurrence 1
    // from the beginning is 1 and occurrence 2 is 4, and counting from the end swaps them. An
    // occurrence that does not exist gives 0 from the beginning and the length, 6, from the end.
    // In "aaaa" the second match from the end is 1, so matches may overlap. Shift -5 clamps to 0,
    // +2 moves to 3, and qint64 max clamps to 3. An empty anchor, an absent anchor and occurrence
    // 0 all give 0. fromStart clamps into [0, 5], and fromEnd counts back from 5.
    const Placement cases[] = {
        {u"abcabc", no(), no(), no(), no(), yes(), absent, absent, s(u"bc"), beginning, n(1), n(0), 1},
        {u"abcabc", no(), no(), no(), no(), yes(), absent, absent, s(u"bc"), beginning, n(2), n(0), 4},
        {u"abcabc", no(), no(), no(), no(), yes(), absent, absent, s(u"bc"), end, n(1), n(0), 4},
        {u"abcabc", no(), no(), no(), no(), yes(), absent, absent, s(u"bc"), end, n(2), n(0), 1},
        {u"abcabc", no(), no(), no(), no(), yes(), absent, absent, s(u"bc"), beginning, n(3), n(0), 0},
        {u"abcabc", no(), no(), no(), no(), yes(), absent, absent, s(u"bc"), end, n(3), n(0), 6},
        {u"aaaa", no(), no(), no(), no(), yes(), absent, absent, s(u"aa"), end, n(2), n(0), 1},
        {u"abcabc", no(), no(), no(), no(), yes(), absent, absent, s(u"bc"), beginning, n(1), n(-5), 0},
        {u"abcabc", no(), no(), no(), no(), yes(), absent, absent, s(u"bc"), beginning, n(1), n(2), 3},
        {u"abc", no(), no(), no(), no(), yes(), absent, absent, s(u"B"), beginning, n(1), n(0), 0},
        {u"abc", no(), no(), no(), no(), yes(), absent, absent, s(u"B"), end, n(1), n(0), 3},
        {u"abc", no(), no(), no(), no(), yes(), absent, absent, s(u""), end, n(1), n(0), 0},
        {u"abc", no(), no(), no(), no(), yes(), absent, absent, absent, end, n(1), n(0), 0},
        {u"abc", no(), no(), no(), no(), yes(), absent, absent, s(u"b"), beginning, n(0), n(0), 0},
        {u"abc", no(), no(), no(), no(), yes(), absent, absent, s(u"b"), beginning, n(1),
         n(std::numeric_limits<qint64>::max()), 3},
        {u"abcde", no(), no(), yes(), no(), no(), n(99), absent, absent, absent, absent, absent, 5},
        {u"abcde", no(), no(), yes(), no(), no(), n(-3), absent, absent, absent, absent, absent, 0},
        {u"abcde", no(), no(), no(), yes(), no(), absent, n(99), absent, absent, absent, absent, 0},
        {u"abcde", no(), no(), no(), yes(), no(), absent, n(2), absent, absent, absent, absent, 3},
        {u"abcde", no(), no(), no(), yes(), no(), absent, n(std::numeric_limits<qint64>::min()), absent, absent,
         absent, absent, 5},
        // The first flag that is YES wins; none gives 0.
        {u"abcde", no(), yes(), yes(), no(), no(), n(2), absent, absent, absent, absent, absent, 5},
        {u"abcde", yes(), yes(), no(), no(), no(), absent, absent, absent, absent, absent, absent, 0},
        {u"abcde", absent, absent, absent, absent, absent, n(3), n(3), absent, absent, absent, absent, 0},
        {u"abcde", no(), no(), yes(), yes(), yes(), n(2), n(1), s(u"d"), beginning, n(1), n(0), 2},
        // Numbers from archives may be reals or booleans.
        {u"abcde", no(), no(), QVariant(1), no(), no(), QVariant(2.9), absent, absent, absent, absent, absent, 2},
        // Canonical equivalence in the anchor.
        {u"cafe\u0301-caf\u00e9", no(), no(), no(), no(), yes(), absent, absent, s(u"caf\u00e9"), end, n(1), n(0),
         6},
    };
    // In the real-number row, 2.9 yields 2 and the integer 1 counts as a set flag. The failure
    // message shows the text and the anchor of the row.
    for (const Placement &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(RenamingRule::calculatePositionFor(text, c.start, c.end, c.fromStartRadio, c.fromEndRadio,
                                                     c.charRadio, c.fromStart, c.fromEnd, c.anchor, c.from,
                                                     c.occurrence, c.shift),
                  c.expected)
            << text.toStdString() << " anchor " << c.anchor.toString().toStdString();
    }
    // safePositionForString clamps into [0, length]: -1 gives 0, and 4 on "abc" gives 3.
    EXPECT_EQ(RenamingRule::safePositionForString(u"abc"_qs, -1), 0);
    EXPECT_EQ(RenamingRule::safePositionForString(u"abc"_qs, 4), 3);
}

TEST(RuleBase, ObservesOwnOptionsOnEveryWrite)
{
    CountingDelegate delegate;
    auto rule = suffixRule(u"x"_qs);
    // This write comes before any delegate is set, so it is not counted.
    rule->setOption(u"testText"_qs, u"a"_qs); // no delegate yet
    rule->setDelegate(&delegate);
    rule->setOption(u"testText"_qs, u"a"_qs);
    // Writing the same value again still notifies, so no comparison with the old value takes
    // place.
    rule->setOption(u"testText"_qs, u"a"_qs); // same value: still sent
    rule->setOptionAt(rule->optionIndex(u"testFlag"_qs), true);
    // Two text writes and one flag write after the delegate was set give 3.
    EXPECT_EQ(delegate.changes, 3);

    // Base properties, the no_observe_state option and an undeclared option change without
    // notifying. The count stays 3.
    rule->setEnabled(false);
    rule->setDisclosureBtnMode(true);
    rule->setName(u"Renamed"_qs);
    rule->setOption(u"no_observe_state"_qs, 5);
    rule->setOption(u"undeclared"_qs, 1);
    EXPECT_EQ(delegate.changes, 3);
    // no_observe_state is still stored and readable, but archivedOptionNames lists only the two
    // declared options.
    EXPECT_EQ(rule->option(u"no_observe_state"_qs).toInt(), 5);
    EXPECT_EQ(rule->archivedOptionNames(), (QStringList{u"testText"_qs, u"testFlag"_qs}));

    // Destroying the rule notifies the delegate once more, which brings the count to 4.
    rule.reset(); // teardown tells the delegate once
    EXPECT_EQ(delegate.changes, 4);
}

TEST(RuleBase, TeardownWithDelegateGoneIsSafe)
{
    auto rule = suffixRule(u"x"_qs);
    {
        CountingDelegate delegate;
        rule->setDelegate(&delegate);
    }
    // Once the CountingDelegate leaves scope, the rule's delegate reads null, so the reset below
    // does not reach the destroyed object.
    EXPECT_EQ(rule->delegate(), nullptr);
    rule.reset();
}

TEST(RuleBase, DefaultsAndAbsentValues)
{
    auto rule = suffixRule(u"x"_qs);
    EXPECT_TRUE(rule->enabled());
    EXPECT_FALSE(rule->disclosureBtnMode());
    EXPECT_TRUE(rule->shouldIgnoreFileExtension());
    // An invalid enabled value reads as false, as when an archive lacks the key.
    rule->setEnabledValue(QVariant());
    EXPECT_FALSE(rule->enabled()); // an archive without "enabled" loads disabled

    rule->setOption(u"testText"_qs, QVariant());
    rule->setOption(u"testFlag"_qs, QVariant());
    // Absent options read as an empty string and as false.
    EXPECT_EQ(rule->textAt(0), QString(u""_qs));
    EXPECT_FALSE(rule->flagAt(1));
    // integerValue saturates 1e300 to qint64 max and gives 0 for the string "12", so strings are
    // not parsed. textListValue drops the entries that are not strings.
    EXPECT_EQ(RenamingRule::integerValue(QVariant(1e300)), std::numeric_limits<qint64>::max());
    EXPECT_EQ(RenamingRule::integerValue(QVariant(u"12"_qs)), 0);
    EXPECT_EQ(RenamingRule::textListValue(QVariantList{u"a"_qs, 3, u"b"_qs}), (QStringList{u"a"_qs, u"b"_qs}));
}
