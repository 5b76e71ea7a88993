/*
 * Exercises the add-sequence renaming rule under each test locale. The cases cover numbering over
 * a list with steps, restarts and folder changes, number styles and zero padding, spelled-out
 * numbers, and where the formatted sequence is placed in a name. Each list case is checked twice:
 * once through a full preview pass, and once by calling applyRuleWithString on a fresh rule for
 * each file in list order. The two paths must give the same names.
 */
#include "engine/PreviewPass.h"
#include "engine/Tokens.h"
#include "engine/rules/RenamingRuleAddSequence.h"
#include "platform/PathUtil.h"
#include "support/RuleCases.h"
#include "support/ScopedLocale.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace quillon;
using namespace quillon::testing;

namespace {

// Turns the UTF-16 literals in the tables into QString.
QString q(const char16_t *s) { return QString::fromUtf16(s); }

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Items are relative to a temporary tree, and expected holds only the new last path component of
// each item, in list order.
struct ListCase
{
    std::vector<const char16_t *> items; // relative paths, in list order
    QList<OptionValue> options;
    std::vector<const char16_t *> expected; // new last components
};

// New names of the items after one preview pass with the rule alone.
QStringList passNames(const std::vector<const char16_t *> &items, const RenamingRulePtr &rule, TempTree &tree)
{
    FileList files;
    for (const char16_t *item : items)
        files.append(File::fromPath(tree.file(q(item)), false));
    // Runs the rule alone over the whole list, so the rule sees every file.
    PreviewPass::run(files, {rule}, u"-"_qs);
    QStringList names;
    for (const FilePtr &f : files)
        names.append(path::lastPathComponent(f->destinationPath()));
    return names;
}

QStringList strings(const std::vector<const char16_t *> &list)
{
    QStringList out;
    for (const char16_t *s : list)
        out.append(q(s));
    return out;
}

} // namespace

// Sequence tables run under each process locale.
class AddSequenceRule : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // Each test runs with the process locale set to the parameter. The ScopedLocale is
        // released in TearDown.
        locale_ = std::make_unique<ScopedLocale>(GetParam());
        // A locale that cannot be set fails the setup, so no case runs under the wrong locale.
        ASSERT_TRUE(locale_->ok()) << GetParam();
    }
    void TearDown() override { locale_.reset(); }
    std::unique_ptr<ScopedLocale> locale_;
};

TEST_P(AddSequenceRule, NumberingOverTheList)
{
    const char *const restartAfter = "addSequenceRestartCountingAfterCheckBox";
    const char *const restartAfterIndex = "addSequenceRestartCountingAfterIndex";
    const char *const newFolder = "addSequenceRestartCountingOnNewFolderCheckBox";
    const char *const start = "addSequenceIndexStartAt";
    const char *const step = "addSequenceIndexStep";
    const std::vector<const char16_t *> seven{u"1", u"2", u"3", u"4", u"5", u"6", u"7"};
    // With restart after 3, the count cycles 1, 2, 3. A limit of 1, 0 or a negative number gives 1
    // for every item. With the folder restart, returning to x also restarts, so d gets 1.
    const ListCase cases[] = {
        {{u"a.txt", u"b.txt", u"c.txt"}, {}, {u"1. a.txt", u"2. b.txt", u"3. c.txt"}},
        {{u"a", u"b", u"c"}, {{start, n(10)}, {step, n(5)}}, {u"10. a", u"15. b", u"20. c"}},
        {{u"a", u"b", u"c"}, {{step, n(0)}}, {u"1. a", u"1. b", u"1. c"}},
        {{u"a", u"b", u"c"}, {{step, n(-1)}}, {u"1. a", u"0. b", u"-1. c"}},
        {seven, {{restartAfter, yes()}, {restartAfterIndex, n(3)}},
         {u"1. 1", u"2. 2", u"3. 3", u"1. 4", u"2. 5", u"3. 6", u"1. 7"}},
        {{u"a", u"b", u"c"}, {{restartAfter, yes()}, {restartAfterIndex, n(1)}}, {u"1. a", u"1. b", u"1. c"}},
        {{u"a", u"b", u"c"}, {{restartAfter, yes()}, {restartAfterIndex, n(0)}}, {u"1. a", u"1. b", u"1. c"}},
        {{u"a", u"b", u"c"}, {{restartAfter, yes()}, {restartAfterIndex, n(-4)}}, {u"1. a", u"1. b", u"1. c"}},
        {{u"x/a", u"x/b", u"y/c", u"x/d"}, {{newFolder, yes()}}, {u"1. a", u"2. b", u"1. c", u"1. d"}},
        // A folder change also restarts the cycle count.
        {{u"x/a", u"x/b", u"y/c", u"y/d", u"y/e"}, {{newFolder, yes()}, {restartAfter, yes()}, {restartAfterIndex, n(2)}},
         {u"1. a", u"2. b", u"1. c", u"2. d", u"1. e"}},
        // Huge values wrap around instead of overflowing.
        {{u"a", u"b"}, {{start, n(kMax)}}, {u"9223372036854775807. a", u"-9223372036854775808. b"}},
        {{u"a", u"b", u"c"}, {{start, n(kMin)}, {step, n(kMin)}},
         {u"-9223372036854775808. a", u"0. b", u"-9223372036854775808. c"}},
    };
    // Each case gets its own temporary tree and new rule objects, so no numbering state carries
    // over between cases.
    for (const ListCase &c : cases) {
        TempTree tree;
        auto rule = std::make_shared<RenamingRuleAddSequence>();
        setOptions(*rule, c.options);
        // The first expected name is streamed, so a failure shows which case it was.
        EXPECT_EQ(passNames(c.items, rule, tree), strings(c.expected)) << q(c.expected[0]).toStdString();

        // Outside a pass (no() prepared numbers) the same numbers come out.
        auto fresh = std::make_shared<RenamingRuleAddSequence>();
        setOptions(*fresh, c.options);
        FileList files;
        for (const char16_t *item : c.items)
            files.append(File::fromPath(tree.path(q(item)), false));
        QStringList names;
        for (const FilePtr &f : files)
            names.append(fresh->applyRuleWithString(f->resourceLastComponent(), *f, files));
        EXPECT_EQ(names, strings(c.expected));
    }
}

// The folder for restarting is read from each file's "File path" metadata, not from its real path.
TEST_P(AddSequenceRule, FolderComesFromTheFilePathValue)
{
    // Metadata says all three lie in one folder: no() restart.
    auto rule = std::make_shared<RenamingRuleAddSequence>();
    setOptions(*rule, {{"addSequenceRestartCountingOnNewFolderCheckBox", yes()}});
    // The real parent folders /x, /y and /z all differ, so a restart would follow each file if the
    // paths were used.
    FileList files{File::fromPath(u"/x/a"_qs, false), File::fromPath(u"/y/b"_qs, false),
                   File::fromPath(u"/z/c"_qs, false)};
    for (const FilePtr &f : files)
        f->setMeta(MetaDictionary{{u"File path"_qs, u"/same"_qs}});
    files[2]->setMeta(MetaDictionary{{u"File path"_qs, u"/Same"_qs}}); // compared with letter case
    rule->prepareForPass(files);
    QStringList names;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Outside a preview pass, each file's position in the list is set by hand before the rule
        // is applied.
        files[i]->setListIndexHint(i);
        names.append(rule->applyRuleWithString(u"n"_qs, *files[i], files));
    }
    // The first two share "/same" and count 1, 2. The third's "/Same" differs only by letter case
    // and counts as a new folder.
    EXPECT_EQ(names, (QStringList{u"1. n"_qs, u"2. n"_qs, u"1. n"_qs}));
}

TEST_P(AddSequenceRule, NumberStyles)
{
    struct StyleCase
    {
        const char16_t *type;
        qint64 number;
        QList<OptionValue> options;
        const char16_t *expected;
    };
    const char *const pad = "addSequencePadWithZerosCheckBox";
    const char *const width = "addSequenceIndexPadWithZeros";
    const QList<OptionValue> pad3{{pad, yes()}, {width, n(3)}};
    // Alphabetic counts 1 to A, 26 to Z, 27 to AA, 702 to ZZ and 703 to AAA. It pads with A, so 28
    // (AB) padded to 3 is AAB. Negative numbers use their magnitude, so -3 gives C and kMin gives
    // one past kMax. Roman gives 0 for zero. In the kMin case, the magnitude's last four digits,
    // 5808, give MMMMMDCCCVIII, and -12345 gives the Roman form of 2345. Zero padding applies only
    // with the pad flag on and a positive width, and only to the Numeric type spelled exactly.
    const StyleCase cases[] = {
        {u"Numeric", 7, pad3, u"007"},
        {u"Numeric", 1234, pad3, u"1234"},
        {u"Numeric", -2, pad3, u"0-2"},
        {u"Numeric", 7, {{pad, yes()}, {width, n(0)}}, u"7"},
        {u"Numeric", 7, {{pad, yes()}, {width, n(-5)}}, u"7"},
        {u"Numeric", 7, {{width, n(3)}}, u"7"},
        {u"Alphabetic", 1, pad3, u"AAA"},
        {u"Alphabetic", 28, pad3, u"AAB"},
        {u"Roman", 7, pad3, u"VII"},
        {u"Something", -12, {}, u"-12"},
        {u"numeric", 5, pad3, u"5"},
        {u"Something", 5, pad3, u"5"},
        // A missing type: decimal, and no() pad.
        {nullptr, 5, pad3, u"5"},
        {u"Alphabetic", 0, {}, u"0"},
        {u"Alphabetic", -3, {}, u"C"},
        {u"Alphabetic", 26, {}, u"Z"},
        {u"Alphabetic", 27, {}, u"AA"},
        {u"Alphabetic", 52, {}, u"AZ"},
        {u"Alphabetic", 53, {}, u"BA"},
        {u"Alphabetic", 702, {}, u"ZZ"},
        {u"Alphabetic", 703, {}, u"AAA"},
        {u"Alphabetic", kMax, {}, u"CRPXNLSKVLJFHG"},
        {u"Alphabetic", kMin, {}, u"CRPXNLSKVLJFHH"},
        {u"Roman", 1994, {}, u"MCMXCIV"},
        {u"Roman", 0, {}, u"0"},
        {u"Roman", -14, {}, u"XIV"},
        {u"Roman", 4000, {}, u"MMMM"},
        {u"Roman", 9999, {}, u"MMMMMMMMMCMXCIX"},
        {u"Roman", 10000, {}, u"I"},
        {u"Roman", 10001, {}, u"II"},
        {u"Roman", 19998, {}, u""},
        {u"Roman", -12345, {}, u"MMCCCXLV"},
        {u"Roman", kMin, {}, u"MMMMMDCCCVIII"},
    };
    for (const StyleCase &c : cases) {
        RenamingRuleAddSequence rule;
        // A null type leaves the option as an invalid QVariant, which tests the absent-type case.
        rule.setOption(u"addSequenceType"_qs, c.type ? QVariant(q(c.type)) : QVariant());
        setOptions(rule, c.options);
        EXPECT_EQ(rule.numberText(c.number), q(c.expected)) << (c.type ? q(c.type).toStdString() : "absent") << " "
                                                            << c.number;
    }
}

// A pad width of a trillion, or kMax, must not make a string that large.
TEST_P(AddSequenceRule, AbsurdPadWidthIsCapped)
{
    RenamingRuleAddSequence rule;
    setOptions(rule, {{"addSequencePadWithZerosCheckBox", yes()},
                      {"addSequenceIndexPadWithZeros", n(1'000'000'000'000)}});
    const QString text = rule.numberText(42);
    ASSERT_EQ(text.size(), RenamingRuleAddSequence::kMaxPadWidth);
    EXPECT_TRUE(text.endsWith(u"042"_qs));
    // The digits 4 and 2 are the only non-zero characters, so every other character of the capped
    // text is a padding zero.
    EXPECT_EQ(text.count(u'0'), RenamingRuleAddSequence::kMaxPadWidth - 2);
    rule.setOption(u"addSequenceIndexPadWithZeros"_qs, n(kMax));
    EXPECT_EQ(rule.numberText(-1).size(), RenamingRuleAddSequence::kMaxPadWidth);
}

TEST_P(AddSequenceRule, SpellOut)
{
    RenamingRuleAddSequence rule;
    rule.setOption(u"addSequenceType"_qs, u"Spell out"_qs);
    // The pad width of 40 has no effect on spelled-out numbers; the exact expectations show no
    // padding.
    setOptions(rule, {{"addSequencePadWithZerosCheckBox", yes()}, {"addSequenceIndexPadWithZeros", n(40)}});
    // Pinning the spell-out locale makes the words independent of the process locale.
    rule.setSpellOutLocale(u"en"_qs);
    EXPECT_EQ(rule.numberText(123), u"one hundred twenty-three"_qs);
    EXPECT_EQ(rule.numberText(-2), u"minus two"_qs);
    // kMin has no positive counterpart in qint64, so this checks only that some text comes out.
    EXPECT_FALSE(rule.numberText(kMin).isEmpty());
    rule.setSpellOutLocale(u"de"_qs);
    EXPECT_EQ(rule.numberText(3), u"drei"_qs);
    // Unpinned: the user's current locale.
    rule.setSpellOutLocale(QString());
    // With the spell-out locale unpinned, the words follow the process locale, so only the Turkish
    // test locales expect "bir".
    const bool turkish = QByteArray(GetParam()).startsWith("tr");
    EXPECT_EQ(rule.numberText(1), turkish ? u"bir"_qs : u"one"_qs);
}

TEST_P(AddSequenceRule, FormatAndPlacement)
{
    struct FormatCase
    {
        const char16_t *name;
        std::optional<QVariant> format; // none: the default format
        QList<OptionValue> options;
        const char16_t *expected;
    };
    const auto seq = tokens::tokenString(tokens::kSequenceIndexKey);
    // The format holds the sequence token twice, with literal text between, and an Album token
    // filled from the file's metadata. It gives "1-1 Summer".
    AttributedString twice = seq;
    twice.append(AttributedString(u"-"_qs));
    twice.append(seq);
    twice.append(AttributedString(u" "_qs));
    twice.append(tokens::tokenString(u"Album"_qs));
    // The default format adds "1. ". Placed at the end with the extension ignored, it lands before
    // ".jpg"; without ignoring, it lands after. A plain string format has its ":Sequence Index:"
    // replaced. An empty or invalid format adds nothing. The anchor case with a shift of 1 inserts
    // just after the last '-', and the position-from-end case with 1 inserts before the last
    // character.
    const FormatCase cases[] = {
        {u"photo.jpg", std::nullopt,
         {{"addSequencePlaceItAtStartRadio", no()}, {"addSequencePlaceItAtEndRadio", yes()}}, u"photo1. .jpg"},
        {u"photo.jpg",
         std::nullopt,
         {{"addSequencePlaceItAtStartRadio", no()},
          {"addSequencePlaceItAtEndRadio", yes()},
          {"addSequenceIgnoreFileExtensionCheckBox", no()}},
         u"photo.jpg1. "},
        {u"photo.jpg", QVariant::fromValue(twice), {}, u"1-1 Summerphoto.jpg"},
        {u"photo.jpg", QVariant(u"#:Sequence Index:_"_qs), {}, u"#1_photo.jpg"},
        {u"photo.jpg", QVariant(u"fixed "_qs), {}, u"fixed photo.jpg"},
        {u"photo.jpg", QVariant(u""_qs), {}, u"photo.jpg"},
        {u"photo.jpg", QVariant(), {}, u"photo.jpg"},
        {u"a-b-c", QVariant(u"#"_qs),
         {{"addSequencePlaceItAtStartRadio", no()}, {"addSequencePlaceItAtCharTextRadio", yes()},
          {"addSequencePlaceCharacterFrom", u"End"_qs}, {"addSequencePlaceCharacterShift", n(1)}},
         u"a-b-#c"},
        {u"abc", QVariant(u"#"_qs),
         {{"addSequencePlaceItAtStartRadio", no()}, {"addSequencePlaceItAtPositionFromEndRadio", yes()},
          {"addSequencePlacePositionFromEnd", n(1)}},
         u"ab#c"},
        // No placement flag: position 0.
        {u"abc", QVariant(u"#"_qs), {{"addSequencePlaceItAtStartRadio", no()}}, u"#abc"},
    };
    for (const FormatCase &c : cases) {
        auto rule = std::make_shared<RenamingRuleAddSequence>();
        if (c.format)
            rule->setOption(u"addSequenceFormat"_qs, *c.format);
        setOptions(*rule, c.options);
        const FileList files{File::fromPath(u"/f/"_qs + q(c.name), false)};
        // Every case gets an Album value, so the format with the Album token has something to fill
        // in.
        files[0]->setMeta(MetaDictionary{{"Album", u"Summer"_qs}});
        // The rule is prepared with a list of one file, so the sequence is always 1.
        rule->prepareForPass(files);
        QStringList results;
        // Runs the rule through the same applyRules path a preview pass uses, and returns the new
        // name.
        EXPECT_EQ(PreviewPass::applyRules(q(c.name), *files[0], files, {rule}, results), q(c.expected))
            << q(c.expected).toStdString();
    }
}

// Runs every test of the suite once per entry in kTestLocales.
INSTANTIATE_TEST_SUITE_P(Locales, AddSequenceRule, ::testing::ValuesIn(kTestLocales));
