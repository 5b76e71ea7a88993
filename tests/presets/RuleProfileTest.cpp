/*
 * Tests RuleProfile, which maps a renaming rule to a profile file below the data folder, saves
 * that file and reads a rule back from one. Each test runs in DataFoldersTest, with `data` as the
 * root, and checks what lands on disk through tree, readFile and writeFile. The cases cover where
 * each rule kind's file goes, what the saved archive holds, when that archive is taken, which
 * names can be saved, and which files give no rule.
 */
#include "presets/RuleProfile.h"

#include "engine/RuleRegistry.h"
#include "engine/rules/RenamingRuleAppleScript.h"
#include "engine/rules/RenamingRuleRegEx.h"
#include "platform/KeyedArchiver.h"
#include "presets/Preset.h"
#include "support/ArchiveFixtures.h"
#include "support/DataFolders.h"
#include "support/TestRules.h"

#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

class RuleProfileTest : public DataFoldersTest
{
protected:
    // Builds a RegEx rule whose custom replace text holds `pattern` as an attributed string.
    // Several tests read that option back to tell one saved file from another.
    static std::shared_ptr<RenamingRuleRegEx> regEx(const QString &name, const QString &pattern)
    {
        auto rule = std::make_shared<RenamingRuleRegEx>();
        rule->setName(name);
        rule->setOptionAt(RenamingRuleRegEx::CustomReplaceText, QVariant::fromValue(AttributedString(pattern)));
        return rule;
    }
};

TEST_F(RuleProfileTest, KindsPlacesAndNames)
{
    const auto script = std::make_shared<RenamingRuleAppleScript>();
    script->setName("a.b");
    const std::optional<RuleProfile> scriptProfile = RuleProfile::ofRule(script);
    ASSERT_TRUE(scriptProfile);
    // The path is the kind's browse tree under `data`, then User, then the rule name plus the
    // kind's extension. The dot in "a.b" stays, so the extension is appended and never replaces
    // part of the name.
    EXPECT_EQ(scriptProfile->path(), data + "/Profiles/AppleScript/User/a.b.qus");
    EXPECT_EQ(ProfileKindInfo::of(*ProfileKindInfo::kindOfRule(*script)).browseTree, "Profiles/AppleScript");

    const std::optional<RuleProfile> regExProfile = RuleProfile::ofRule(regEx("a.b", "x"));
    ASSERT_TRUE(regExProfile);
    EXPECT_EQ(regExProfile->path(), data + "/Profiles/RegEx/User/a.b.qur");
    EXPECT_EQ(ProfileKindInfo::of(*ProfileKindInfo::kindOfRule(*regEx("", ""))).extension, "qur");

    EXPECT_FALSE(RuleProfile::ofRule(suffixRule("x")));
    EXPECT_FALSE(RuleProfile::ofRule(nullptr));
    // Neither ofRule nor the kind lookups create folders or files.
    EXPECT_TRUE(tree(data).isEmpty()); // nothing is made before a save
}

// The file's root is the rule, with its base keys and options and none of
// its run-time state; reading it back gives the rule as it was saved.
TEST_F(RuleProfileTest, SavedFileHoldsTheRuleAsRootAndReadsBack)
{
    const auto script = std::make_shared<RenamingRuleAppleScript>();
    script->setName("Script");
    script->setAppleScriptCode("set ruleResult to \"x\"");
    script->setEnabled(false);
    script->setDisclosureBtnMode(true);
    const std::optional<RuleProfile> profile = RuleProfile::ofRule(script);
    ASSERT_TRUE(profile);
    ASSERT_TRUE(profile->save());
    EXPECT_EQ(tree(data), QStringList({"Profiles", "Profiles/AppleScript", "Profiles/AppleScript/User",
                                       "Profiles/AppleScript/User/Script.qus"}));
    const QByteArray bytes = readFile(profile->path());
    EXPECT_EQ(bytes, RuleProfile::archivedDataWithRule(script));
    // Takes the keys of object 1 in the archive, which these checks treat as the rule.
    const QStringList keys = objectKeys(bytes, 1);
    EXPECT_TRUE(keys.contains("appleScriptCode"));
    // No key may carry the no_observe_ prefix, so run-time state stays out of the file. On failure
    // the message lists every key.
    EXPECT_TRUE(keys.filter("no_observe_").isEmpty()) << keys.join(' ').toStdString();

    const RenamingRulePtr back = RuleProfile::ruleFromFile(profile->path());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->className(), "RenamingRuleAppleScript");
    EXPECT_EQ(back->name(), "Script");
    EXPECT_FALSE(back->enabled());
    EXPECT_TRUE(back->disclosureBtnMode());
    EXPECT_EQ(std::static_pointer_cast<RenamingRuleAppleScript>(back)->appleScriptCode(), script->appleScriptCode());
}

// The archive is taken when the profile is made: later edits of the rule do
// not reach the file. The same name replaces the file without a question.
TEST_F(RuleProfileTest, TheArchiveIsTakenAtOnceAndTheSameNameReplaces)
{
    // Reads the file back and yields its replace text, or "(none)" when no rule comes back, so a
    // failed read shows in the message.
    const auto pattern = [](const QString &path) {
        const RenamingRulePtr back = RuleProfile::ruleFromFile(path);
        return back ? back->attributedTextAt(RenamingRuleRegEx::CustomReplaceText).string() : QString("(none)");
    };
    const auto first = regEx("Mine", "first");
    const std::optional<RuleProfile> profile = RuleProfile::ofRule(first);
    first->setOptionAt(RenamingRuleRegEx::CustomReplaceText, QVariant::fromValue(AttributedString("edited")));
    ASSERT_TRUE(profile->save());
    EXPECT_EQ(pattern(profile->path()), "first");

    // A second profile with the same name writes the same path. The folder still holds one file,
    // and the first profile's path now reads "second".
    ASSERT_TRUE(RuleProfile::ofRule(regEx("Mine", "second"))->save());
    EXPECT_EQ(tree(data + "/Profiles/RegEx/User"), QStringList{"Mine.qur"});
    EXPECT_EQ(pattern(profile->path()), "second");
}

TEST_F(RuleProfileTest, NamesThatCannotBeVisibleFileNamesWriteNothing)
{
    const struct
    {
        const char *label;
        QString name;
        bool usable;
    } cases[] = {
        {"slash", "a/b", false},
        {"only a slash", "/", false},
        {"leading dot", ".hidden", false},
        {"empty", "", false},
        {"NUL", QString("a") + QChar(0) + "b", false},
        {"inner dots", "a.b.c", true},
        {"trailing dot", "a.", true},
        {"spaces and accents", " caf\u00e9 2 ", true},
    };
    // The test expects ofRule to give a profile for every name, so only save tells usable names
    // from the rest.
    for (const auto &c : cases) {
        EXPECT_EQ(RuleProfile::isUsableName(c.name), c.usable) << c.label;
        EXPECT_EQ(RuleProfile::ofRule(regEx(c.name, "x"))->save(), c.usable) << c.label;
    }
    // The listing is sorted. "a." becomes "a..qur" because the extension is appended after the
    // trailing dot.
    EXPECT_EQ(tree(data + "/Profiles/RegEx/User"), QStringList({" caf\u00e9 2 .qur", "a..qur", "a.b.c.qur"}));
    // "a/b" must not create a folder "a" on its way to failing.
    EXPECT_FALSE(QFileInfo::exists(data + "/Profiles/RegEx/User/a"));
}

TEST_F(RuleProfileTest, AFileInPlaceOfTheFolderFailsTheSave)
{
    writeFile(data + "/Profiles/RegEx/User");
    EXPECT_FALSE(RuleProfile::ofRule(regEx("Mine", "x"))->save());
    EXPECT_EQ(readFile(data + "/Profiles/RegEx/User"), "x");
}

TEST_F(RuleProfileTest, FilesThatHoldNoRuleGiveNone)
{
    const QString folder = data + "/Profiles/RegEx/User/";
    writeFile(folder + "garbage.qur", "not an archive");
    writeFile(folder + "text.qur", KeyedArchiver::archivedDataWithRootObject(QString("just text")));
    ASSERT_TRUE(Preset::initWithRules({regEx("In a preset", "x")})->saveToFile(folder + "preset.qur"));
    // Each file gives null: one that is missing, bytes that are no archive, an archive whose root
    // is a string, and a preset. A preset holds a rule and shares the extension, yet it is not a
    // rule archive.
    for (const char *name : {"missing.qur", "garbage.qur", "text.qur", "preset.qur"})
        EXPECT_EQ(RuleProfile::ruleFromFile(folder + name), nullptr) << name;
}

} // namespace
} // namespace quillon::testing
