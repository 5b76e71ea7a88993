/*
 * Checks that rules of seven kinds keep their settings through a save to a preset file and a load,
 * both option by option and by the names they produce. `kinds()` pairs each registry class name
 * with option values to apply to a new rule. `rule()` builds the rule from the shared registry,
 * and `newNames()` runs one preview pass over three freshly written files so two rule lists can be
 * compared by output. The second test checks that a user-dialog-input rule between two others
 * leaves the output unchanged, and that saving the loaded preset again keeps its values.
 */
#include "engine/PreviewPass.h"
#include "engine/RuleRegistry.h"
#include "presets/Preset.h"
#include "support/AllOptionsRule.h"
#include "support/RuleCases.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace quillon;
using namespace quillon::testing;

namespace {

// One rule kind to test: the registry class name and the options to set on a new rule of that
// kind.
struct KindSettings
{
    const char *className;
    QList<OptionValue> options; // values that differ from a new rule's
};

const QList<KindSettings> &kinds()
{
    // Built once on first call. The values sit at edges: null QVariants, accented letters, a
    // character outside the Basic Multilingual Plane, negative shifts and starts, the smallest
    // qint64 as a step and a very large pad width. Round-tripping them shows the archive keeps
    // each value exactly.
    static const QList<KindSettings> list = {
        {"RenamingRuleFixSpaces",
         {{"fixSpacesReplaceDashCheckBox", yes()}, {"fixSpacesReplaceUnderscoreCheckBox", QVariant()}}},
        {"RenamingRuleTranslit",
         {{"translitLanguage", s(u"Greek")}, {"translitDirectionXToEnglishRadio", no()},
          {"translitDirectionEnglishToXRadio", yes()}}},
        {"RenamingRuleRemoveRange",
         {{"removeRangeStartAtFirstRadio", no()}, {"removeRangeStartAtPositionFromStartRadio", yes()},
          {"removeRangeStartPositionFromStart", n(1)}, {"removeRangeEndCharacter", s(u"\u00E9")},
          {"removeRangeEndCharacterShift", n(-2)}}},
        {"RenamingRuleStripCharacters",
         {{"stripCharactersCustomCheckBox", yes()}, {"stripCharactersCustomText", s(u"x\U0001F600")}}},
        {"RenamingRuleAddSequence",
         {{"addSequenceFormat", tokenText(u"[:Sequence Index:] :Title: ")}, {"addSequenceType", s(u"Roman")},
          {"addSequenceIndexStartAt", n(-7)}, {"addSequenceIndexStep", n(std::numeric_limits<qint64>::min())},
          {"addSequencePadWithZerosCheckBox", yes()}, {"addSequenceIndexPadWithZeros", n(1'000'000'000'000)}}},
        {"RenamingRuleConvertCase",
         {{"convertCaseCamelCaseRadio", no()}, {"convertCaseUppercaseRadio", yes()},
          {"convertPreserveWordsTokens", QStringList{u"iPad"_qs, u"\u00DF"_qs}}}},
        {"RenamingRuleUserDlgInput",
         {{"userDlgInputTitle", s(u"Title \u00E9")}, {"userDlgInputEditModeCheckBox", no()},
          {"userDlgInputEditModeValue", QVariant()}}},
    };
    return list;
}

RenamingRulePtr rule(const char *className)
{
    return RuleRegistry::shared().create(QString::fromLatin1(className));
}

// The new names of a few items after one pass with the rules.
QStringList newNames(const RuleList &rules, QTemporaryDir &dir)
{
    // Each call writes empty files into the same folder. Opening with WriteOnly truncates, so a
    // second call in one test reuses the same three paths rather than adding more.
    FileList files;
    // The names hold a dash, an accented letter, an underscore, a space, an upper- and lower-case
    // mix, and one name has no extension, so the options above have something to change.
    for (const QString &name : {u"ab-\u00E9x.jpg"_qs, u"my_iphone Photo.txt"_qs, u"noext"_qs}) {
        const QString path = dir.filePath(name);
        QFile(path).open(QIODevice::WriteOnly);
        files.append(File::fromPath(path, false));
        // Every item gets the Title "T", so rules that expand a Title token see the same value on
        // every run.
        files.last()->setMeta(MetaDictionary{{u"Title"_qs, u"T"_qs}});
    }
    PreviewPass::run(files, rules, u"-"_qs);
    QStringList names;
    // The result is in file order, so two calls can be compared list to list.
    for (const FilePtr &f : files)
        names.append(f->destinationPath());
    return names;
}

} // namespace

TEST(MoreRuleKindsPreset, EveryKindComesBackWithItsSettings)
{
    RuleList rules;
    for (const KindSettings &k : kinds()) {
        rules.append(rule(k.className));
        // The registry result is asserted non-null, so an unknown class name stops the test at
        // that kind and prints its name.
        ASSERT_TRUE(rules.last()) << k.className;
        setOptions(*rules.last(), k.options);
    }
    // Index 1 is Translit and index 2 is RemoveRange, following the order of `kinds()`. The
    // enabled flag and the name are then saved with values that differ from a new rule's.
    rules[1]->setEnabled(false);
    rules[2]->setName(u"Mine"_qs);

    QTemporaryDir dir;
    const QString file = dir.filePath(u"More.preset"_qs);
    ASSERT_TRUE(Preset::initWithRules(rules)->saveToFile(file));
    const std::shared_ptr<Preset> back = Preset::initFromFile(file);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->rules().size(), rules.size());
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const RenamingRulePtr &was = rules[i];
        const RenamingRulePtr &now = back->rules()[i];
        // The class is asserted first because comparing options is only meaningful between rules
        // of the same kind.
        ASSERT_EQ(now->className(), was->className());
        EXPECT_EQ(now->name(), was->name());
        EXPECT_EQ(now->enabled(), was->enabled());
        // Only the names the saved rule archives are compared. An option the loaded rule has in
        // addition is not checked here.
        for (const QString &name : was->archivedOptionNames())
            EXPECT_TRUE(sameOptionValue(now->option(name), was->option(name)))
                << was->className().toStdString() << " " << name.toStdString();
    }
    // The restored rules rename exactly as the saved ones.
    EXPECT_EQ(newNames(back->rules(), dir), newNames(rules, dir));
}

TEST(MoreRuleKindsPreset, UserDialogInputBetweenTwoRulesChangesNothing)
{
    const RenamingRulePtr first = rule("RenamingRuleFixSpaces");
    const RenamingRulePtr last = rule("RenamingRuleConvertCase");
    const RenamingRulePtr dialog = rule("RenamingRuleUserDlgInput");
    setOptions(*dialog, {{"userDlgInputEditModeValue", s(u"kept")}});

    QTemporaryDir dir;
    const QString file = dir.filePath(u"Dialog.preset"_qs);
    // The dialog rule is placed between the other two, so index 1 in the loaded list is the dialog
    // rule.
    ASSERT_TRUE(Preset::initWithRules({first, dialog, last})->saveToFile(file));
    const std::shared_ptr<Preset> back = Preset::initFromFile(file);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->rules().size(), 3);
    // The expected names come from the two outer rules alone, so the dialog rule must add no
    // change to the output.
    EXPECT_EQ(newNames(back->rules(), dir), newNames({first, last}, dir));

    // Saving the loaded preset again keeps the rule and its values.
    const QString again = dir.filePath(u"Again.preset"_qs);
    ASSERT_TRUE(Preset::initWithRules(back->rules())->saveToFile(again));
    const std::shared_ptr<Preset> twice = Preset::initFromFile(again);
    ASSERT_TRUE(twice);
    const RenamingRulePtr kept = twice->rules()[1];
    EXPECT_EQ(kept->className(), u"RenamingRuleUserDlgInput"_qs);
    EXPECT_EQ(kept->option(u"userDlgInputEditModeValue"_qs), QVariant(u"kept"_qs));
    EXPECT_EQ(kept->option(u"userDlgInputEditModeCheckBox"_qs), QVariant(true));
    // The title reads back as an empty string rather than a null QVariant, which the equality
    // requires.
    EXPECT_EQ(kept->option(u"userDlgInputTitle"_qs), QVariant(u""_qs));
}
