/*
 * Tests `Preset` as a keyed archive: built from rules with `initWithRules`, written with
 * `saveToFile`, and read back with `initFromFile` or `fromArchiveData`. Round trips are checked
 * option by option and by the output of the loaded rules. `ArchiveBuilder` and libplist build
 * archives by hand, one in the platform's own layout and others with keys left out or of the wrong
 * type. Saving failures must keep the old file, and a seeded mutation loop checks that damaged
 * archives never crash the reader.
 */
#include "presets/Preset.h"

#include "engine/RuleRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "support/AllOptionsRule.h"
#include "support/ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <random>

using namespace quillon;
using quillon::testing::ArchiveBuilder;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, which a test can compare like any other content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // gtest's ASSERT in a void helper returns only from the helper, so the calling test goes on
    // after a failed open.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

RenamingRulePtr addTextWithTokens()
{
    RenamingRulePtr rule = RuleRegistry::shared().create(u"RenamingRuleAddText"_qs);
    // The text holds two tokens, Title and Image width, with literal text around them.
    rule->setOption(u"addTextInsertText"_qs,
                    QVariant::fromValue(RenamingRule::createAttrStringFromTokens(u" :Title: (:Image width:)"_qs)));
    // Both radio options are set explicitly, so the saved rule carries a value for each.
    rule->setOption(u"addTextPlaceItAtEndRadio"_qs, false);
    rule->setOption(u"addTextPlaceItAtStartRadio"_qs, true);
    rule->setName(u"Prefix"_qs);
    return rule;
}

class PresetTest : public ::testing::Test
{
protected:
    // A fresh temporary folder per test, removed when the fixture is destroyed.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(PresetTest, WrittenAndReadBackOptionByOption)
{
    RenamingRulePtr moveText = RuleRegistry::shared().create(u"RenamingRuleMoveText"_qs);
    moveText->setOption(u"moveTextToken"_qs, QStringList{u"{2 --> 4}"_qs, u"x"_qs});
    // A disabled rule, so the enabled flag is checked with a non-default value.
    moveText->setEnabled(false);
    // The RegEx rule is left as the registry makes it, so default values are round-tripped too.
    const RuleList rules{addTextWithTokens(), moveText, RuleRegistry::shared().create(u"RenamingRuleRegEx"_qs)};
    const PresetPtr preset = Preset::initWithRules(rules, u"Some notes \u00e9"_qs);
    ASSERT_TRUE(preset->saveToFile(path(u"p.qup"_qs)));

    const PresetPtr back = Preset::initFromFile(QUrl::fromLocalFile(path(u"p.qup"_qs)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->comments(), u"Some notes \u00e9"_qs);
    // The saved version is 1 and reads back as a qint64.
    EXPECT_EQ(back->presetVersion(), QVariant::fromValue<qint64>(1));
    ASSERT_EQ(back->rules().size(), rules.size());
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const RenamingRulePtr &a = rules[i], &b = back->rules()[i];
        EXPECT_EQ(b->className(), a->className());
        EXPECT_EQ(b->name(), a->name());
        EXPECT_EQ(b->enabled(), a->enabled());
        // The disclosure mode is compared besides the name and enabled flag.
        EXPECT_EQ(b->disclosureBtnMode(), a->disclosureBtnMode());
        for (const QString &name : a->archivedOptionNames())
            EXPECT_TRUE(quillon::testing::sameOptionValue(b->option(name), a->option(name)))
                << a->className().toStdString() << " " << name.toStdString();
    }
    // The loaded rule still inserts the expanded tokens.
    FilePtr item = File::fromPath(u"/tmp/photo.jpg"_qs, false);
    item->setMeta(MetaDictionary{{u"Title"_qs, u"Sea"_qs}, {u"Image width"_qs, u"800"_qs}});
    // The loaded and the original rule must produce the same string from the same item and
    // metadata.
    EXPECT_EQ(back->rules()[0]->applyRuleWithString(u"photo"_qs, *item, {item}),
              rules[0]->applyRuleWithString(u"photo"_qs, *item, {item}));
}

TEST_F(PresetTest, StoresItsThreeKeysInOrderAndTheEmptyComment)
{
    const PresetPtr preset = Preset::initWithRules({});
    EXPECT_EQ(preset->comments(), u""_qs);
    ASSERT_TRUE(preset->saveToFile(path(u"empty.qup"_qs)));
    const QByteArray bytes = readFile(path(u"empty.qup"_qs));
    // The keys of the archived object appear in this order, with the class reference last.
    EXPECT_EQ(quillon::testing::objectKeys(bytes, 1), (QStringList{"rules", "comments", "presetVersion", "$class"}));

    const PresetPtr back = Preset::initFromFile(path(u"empty.qup"_qs));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->rules().isEmpty());
    EXPECT_EQ(back->comments(), u""_qs);
    EXPECT_EQ(back->presetVersionNumber(), 1);

    // The rules are a copy of the list, holding the same rule objects.
    RuleList list{addTextWithTokens()};
    const PresetPtr copy = Preset::initWithRules(list);
    list.append(addTextWithTokens());
    ASSERT_EQ(copy->rules().size(), 1);
    // Appending to the list after building leaves the preset's rules at one, yet the preset holds
    // the same rule object, so the rule pointer is shared.
    EXPECT_EQ(copy->rules()[0], list[0]);
}

// A preset as the platform's build writes it: a Preset whose rules hold an
// Add Text rule with a token, some keys left out, one key from elsewhere.
TEST_F(PresetTest, ReadsAPresetOfThePlatformsMaking)
{
    ArchiveBuilder b;
    // The root and the rule get their object indexes before they are built, so other objects can
    // refer to them first.
    const quint64 root = b.reserve();
    const quint64 ruleUid = b.reserve();
    // One true and one false object are shared by every boolean key below.
    const quint64 yes = b.add(plist_new_bool(true)), no = b.add(plist_new_bool(false));
    const quint64 dict = b.addClass(u"NSDictionary"_qs);
    // The data holds a flat file named "Token.ftc" for the Title token, wrapped as the platform
    // wraps an attachment.
    const quint64 wrapperData = b.addObject(
        b.addClass(u"NSMutableData"_qs, {u"NSData"_qs, u"NSObject"_qs}),
        {{"NS.data", ArchiveBuilder::data(quillon::testing::flatRegularFile("Title", u"Token.ftc"_qs))}});
    const quint64 wrapper = b.addObject(b.addClass(u"NSFileWrapper"_qs), {{"NSFileWrapperData", plist_new_uid(wrapperData)}});
    const quint64 attachment = b.addObject(b.addClass(u"NSTextAttachment"_qs), {{"NSFileWrapper", plist_new_uid(wrapper)}});
    const quint64 attrs = b.addObject(dict, {{"NS.keys", ArchiveBuilder::uidArray({b.addString(u"NSAttachment"_qs)})},
                                             {"NS.objects", ArchiveBuilder::uidArray({attachment})}});
    // A single object replacement character whose attributes carry the attachment, which is how a
    // token appears inside the text.
    const quint64 text = b.addObject(b.addClass(u"NSAttributedString"_qs),
                                     {{"NSString", plist_new_uid(b.addString(u"\uFFFC"_qs))},
                                      {"NSAttributes", plist_new_uid(attrs)}});
    plist_t rule = plist_new_dict();
    plist_dict_set_item(rule, "disclosureBtnMode", plist_new_uid(no));
    plist_dict_set_item(rule, "enabled", plist_new_uid(yes));
    plist_dict_set_item(rule, "name", plist_new_uid(b.addString(u"Add Text"_qs)));
    plist_dict_set_item(rule, "addTextInsertText", plist_new_uid(text));
    plist_dict_set_item(rule, "addTextPlaceItAtStartRadio", plist_new_uid(yes));
    plist_dict_set_item(rule, "addTextIgnoreFileExtensionCheckBox", plist_new_uid(yes));
    // A key this program does not know. Reading must accept it.
    plist_dict_set_item(rule, "addTextSomethingNewer", plist_new_uid(yes));
    // The class entry lists its superclasses, as the platform writes them.
    plist_dict_set_item(rule, "$class", plist_new_uid(b.addClass(u"RenamingRuleAddText"_qs,
                                                                 {u"RenamingRule"_qs, u"NSObject"_qs})));
    b.set(ruleUid, rule);
    const quint64 rules = b.addObject(b.addClass(u"NSMutableArray"_qs, {u"NSArray"_qs, u"NSObject"_qs}),
                                      {{"NS.objects", ArchiveBuilder::uidArray({ruleUid})}});
    plist_t preset = plist_new_dict();
    plist_dict_set_item(preset, "rules", plist_new_uid(rules));
    plist_dict_set_item(preset, "comments", plist_new_uid(b.addString(u"made elsewhere"_qs)));
    plist_dict_set_item(preset, "presetVersion", plist_new_uid(b.add(plist_new_uint(1))));
    plist_dict_set_item(preset, "$class", plist_new_uid(b.addClass(u"Preset"_qs)));
    b.set(root, preset);
    const QByteArray bytes = b.finish(root);

    const PresetPtr read = Preset::fromArchiveData(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->comments(), u"made elsewhere"_qs);
    ASSERT_EQ(read->rules().size(), 1);
    const RenamingRulePtr &r = read->rules()[0];
    EXPECT_EQ(r->className(), u"RenamingRuleAddText"_qs);
    EXPECT_TRUE(r->enabled());
    // "addTextPlaceItAtEndRadio" is missing: absent, not the kind's default YES.
    EXPECT_FALSE(r->option(u"addTextPlaceItAtEndRadio"_qs).isValid());
    FilePtr item = File::fromPath(u"/tmp/a.txt"_qs, false);
    item->setMeta(MetaDictionary{{u"Title"_qs, u"Sea"_qs}});
    // The Title token expands to "Sea" and is placed before "a", giving "Seaa".
    EXPECT_EQ(r->applyRuleWithString(u"a"_qs, *item, {item}), u"Seaa"_qs);
}

TEST_F(PresetTest, FilesThatAreNoPresetYieldNothing)
{
    // A profile file: a rule at the root.
    writeFile(path(u"profile.qur"_qs),
              KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue<KeyedCodingPtr>(addTextWithTokens())));
    // An archive whose root is a rule, not a Preset, yields no preset.
    EXPECT_FALSE(Preset::initFromFile(path(u"profile.qur"_qs)));
    EXPECT_FALSE(Preset::initFromFile(path(u"missing.qup"_qs)));
    writeFile(path(u"garbage.qup"_qs), "not an archive");
    EXPECT_FALSE(Preset::initFromFile(path(u"garbage.qup"_qs)));
    // An archive whose root is a list is refused as well.
    writeFile(path(u"list.qup"_qs), KeyedArchiver::archivedDataWithRootObject(QVariantList{1}));
    EXPECT_FALSE(Preset::initFromFile(path(u"list.qup"_qs)));

    // A preset holding a rule of a kind the program does not have.
    auto foreign = std::make_shared<quillon::testing::AllOptionsRule>();
    const PresetPtr withForeign = Preset::initWithRules({foreign});
    ASSERT_TRUE(withForeign->saveToFile(path(u"foreign.qup"_qs)));
    EXPECT_FALSE(Preset::initFromFile(path(u"foreign.qup"_qs)));
    // A URL that is not a local file yields no preset.
    EXPECT_FALSE(Preset::initFromFile(QUrl(u"https://example.invalid/p.qup"_qs)));
}

TEST_F(PresetTest, MissingKeysReadAsEmpty)
{
    ArchiveBuilder b;
    const QByteArray bytes = b.finish(b.addObject(b.addClass(u"Preset"_qs), {}));
    const PresetPtr read = Preset::fromArchiveData(bytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->rules().isEmpty());
    EXPECT_EQ(read->comments(), u""_qs);
    // With no presetVersion stored, the version is invalid and its number is 0, unlike the 1 a
    // saved preset gets.
    EXPECT_FALSE(read->presetVersion().isValid());
    EXPECT_EQ(read->presetVersionNumber(), 0);

    ArchiveBuilder wrong; // "rules" that is not an array
    // A "rules" entry that refers to a string instead of an array makes the whole read fail.
    EXPECT_FALSE(Preset::fromArchiveData(wrong.finish(wrong.addObject(
        wrong.addClass(u"Preset"_qs), {{"rules", plist_new_uid(wrong.addString(u"x"_qs))}}))));
}

TEST_F(PresetTest, SavingReplacesTheFileAndAFailedWriteKeepsTheOldOne)
{
    const QString target = path(u"x.old.qup"_qs);
    ASSERT_TRUE(Preset::initWithRules({addTextWithTokens()}, u"first"_qs)->saveToFile(target));
    // A second save onto the same path replaces the first.
    ASSERT_TRUE(Preset::initWithRules({}, u"second"_qs)->saveToFile(target));
    EXPECT_EQ(Preset::initFromFile(target)->comments(), u"second"_qs);
    const QByteArray before = readFile(target);

    // A rule name with NUL cannot be archived: nothing is written.
    RenamingRulePtr bad = addTextWithTokens();
    bad->setName(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    // The archiving failure is detected before writing, so the saved file stays.
    EXPECT_FALSE(Preset::initWithRules({bad})->saveToFile(target));
    // A folder that does not exist.
    EXPECT_FALSE(Preset::initWithRules({})->saveToFile(path(u"nowhere/p.qup"_qs)));

    EXPECT_EQ(readFile(target), before);
    // Hidden files are listed too, so a leftover staging file would show here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"x.old.qup"_qs});
}

// Mutated preset archives through the rule and preset factories: never a
// crash, and whatever still loads is a whole preset.
TEST_F(PresetTest, MutatedPresetsNeverCrash)
{
    RenamingRulePtr moveText = RuleRegistry::shared().create(u"RenamingRuleMoveText"_qs);
    const PresetPtr preset = Preset::initWithRules({addTextWithTokens(), moveText}, u"c"_qs);
    ASSERT_TRUE(preset->saveToFile(path(u"seed.qup"_qs)));
    plist_t original = nullptr;
    const QByteArray seed = readFile(path(u"seed.qup"_qs));
    // The seed is parsed once, and each round works on a copy of it.
    plist_from_bin(seed.constData(), uint32_t(seed.size()), &original);
    ASSERT_TRUE(original);
    // The number of archived objects, used to pick indexes within the archive.
    const uint32_t count = plist_array_get_size(plist_dict_get_item(original, "$objects"));

    // A fixed seed, so a crash repeats with the same mutations.
    std::mt19937 rng(11);
    int loaded = 0;
    for (int round = 0; round < 2000; ++round) {
        plist_t copy = plist_copy(original);
        plist_t objects = plist_dict_get_item(copy, "$objects");
        // Point one reference of one object somewhere else, or swap two objects.
        const uint32_t at = 1 + rng() % (count - 1);
        plist_t target = plist_array_get_item(objects, at);
        // One round in three replaces an object with a copy of another. The other rounds repoint
        // one reference inside a dictionary.
        if (rng() % 3 == 0) {
            plist_array_set_item(objects, plist_copy(plist_array_get_item(objects, 1 + rng() % (count - 1))), at);
        } else if (plist_get_node_type(target) == PLIST_DICT) {
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(target, &it);
            char *key = nullptr;
            plist_t item = nullptr;
            // Steps pick + 1 times, freeing the previous key at each step, so `item` ends on the
            // dictionary's pick-th value. The max with 1 avoids a modulo by zero on an empty
            // dictionary.
            for (uint32_t k = 0, pick = rng() % std::max(1u, plist_dict_get_size(target)); k <= pick; ++k) {
                free(key);
                key = nullptr;
                plist_dict_next_item(target, it, &key, &item);
            }
            free(it);
            free(key);
            // Only UID values are repointed, to any object index including 0.
            if (item && plist_get_node_type(item) == PLIST_UID)
                plist_set_uid_val(item, rng() % count);
        }
        char *bytes = nullptr;
        uint32_t length = 0;
        plist_to_bin(copy, &bytes, &length);
        plist_free(copy);
        // Any archive that still loads must hold no null rule.
        if (const PresetPtr p = Preset::fromArchiveData(QByteArray(bytes, length))) {
            ++loaded;
            for (const RenamingRulePtr &rule : p->rules())
                EXPECT_TRUE(rule);
        }
        // The QByteArray holds its own copy of the bytes, so the buffer can be freed here.
        plist_to_bin_free(bytes);
    }
    plist_free(original);
    // At least one mutated archive must still load, so the loop also exercises loading and not
    // only refusal.
    EXPECT_GT(loaded, 0);
}
