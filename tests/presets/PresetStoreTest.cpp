/*
 * Tests the presets folder as `PresetStore` sees it: which entries count as presets, and how
 * adding, editing, deleting and loading behave. Only a visible regular file whose name ends
 * exactly in ".qup" is a preset. Add and edit check the target name before writing, and edit
 * writes the new file before removing the old one, so a failure leaves the user's files as they
 * were. Files are set up through the `PresetsFolderTest` fixture and the listing order is compared
 * through `presetsInFolderOrder`.
 */
#include "presets/PresetStore.h"

#include "PresetsFixture.h"

#include <QUrl>

#include <unistd.h>

using namespace quillon;
using namespace quillon::testing;

TEST_F(PresetsFolderTest, ListsOnlyVisibleFilesWithTheExactExtension)
{
    EXPECT_TRUE(PresetStore::presetNames().isEmpty());
    // Asking for the names creates the folder, even when it is empty.
    EXPECT_TRUE(QFileInfo(presets).isDir());   // made on first use

    // Refused: an upper-case extension, a hidden file, a different extension and a bare "qup".
    // Kept: a name with an inner dot and one with spaces at both ends.
    for (const char *name : {"B.QUP", ".hidden.qup", "x.old.qup", "a.qup", "notes.txt", "qup", " spaced .qup"})
        writeFile(presets + "/" + name);
    // A folder named like a preset is not listed, and neither is the file inside it.
    QDir().mkpath(presets + "/y.qup");
    writeFile(presets + "/y.qup/inner.qup");
    QDir().mkpath(outside + "/folder");
    // A symlink named like a preset but pointing to a folder is not listed either.
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/folder").constData(),
                        QFile::encodeName(presets + "/linked.qup").constData()), 0);

    const QStringList names = PresetStore::presetNames();
    EXPECT_EQ(names, presetsInFolderOrder(presets, {" spaced ", "a", "x.old"}));
    const QList<QUrl> files = PresetStore::presetFiles();
    ASSERT_EQ(files.size(), 3);
    ASSERT_EQ(names.size(), 3);
    // The URLs and the names share one order, index by index.
    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_EQ(files[i], QUrl::fromLocalFile(presets + "/" + names[i] + ".qup"));
    EXPECT_EQ(PresetStore::pathForPresetName("x.old"), presets + "/x.old.qup");
    // Only the folder and the final ".qup" are stripped, so "x.old" keeps its inner dot.
    EXPECT_EQ(PresetStore::presetName(QStringLiteral("/p/x.old.qup")), "x.old");
}

TEST_F(PresetsFolderTest, AddRefusesATakenNameBeforeWriting)
{
    const RuleList rules{RuleRegistry::shared().create("RenamingRuleFixSpaces")};
    // Spaces around the name are kept, not trimmed.
    EXPECT_EQ(PresetStore::addNewPreset(" Mine ", rules, "notes"), PresetStore::AddResult::Added);
    const PresetPtr saved = Preset::initFromFile(preset(" Mine "));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->comments(), "notes");
    ASSERT_EQ(saved->rules().size(), 1);
    EXPECT_EQ(saved->rules()[0]->className(), "RenamingRuleFixSpaces");

    const QByteArray before = readFile(preset(" Mine "));
    // The name is checked before writing, so the file keeps its bytes even though the new rules
    // are empty.
    EXPECT_EQ(PresetStore::addNewPreset(" Mine ", {}, "other"), PresetStore::AddResult::AlreadyExists);
    EXPECT_EQ(readFile(preset(" Mine ")), before);
    // Another letter case is another file here.
    EXPECT_EQ(PresetStore::addNewPreset(" mine ", rules, {}), PresetStore::AddResult::Added);

    // A folder of that name is not a preset that exists, and the write fails.
    QDir().mkpath(presets + "/Folder.qup");
    // A folder holding the name is not reported as AlreadyExists. The write fails instead and the
    // folder stays.
    EXPECT_EQ(PresetStore::addNewPreset("Folder", rules, {}), PresetStore::AddResult::WriteFailed);
    EXPECT_TRUE(QFileInfo(presets + "/Folder.qup").isDir());
    EXPECT_EQ(PresetStore::presetNames(), presetsInFolderOrder(presets, {" Mine ", " mine "}));
}

TEST_F(PresetsFolderTest, EditWritesTheNewFileBeforeRemovingTheOldOne)
{
    writePreset("A", "rule A");
    writePreset("B", "rule B");

    // Same name: rewritten in place.
    EXPECT_EQ(PresetStore::editPreset("A", "A", "new comment"), PresetStore::EditResult::Edited);
    EXPECT_EQ(Preset::initFromFile(preset("A"))->comments(), "new comment");
    EXPECT_EQ(ruleNameIn(preset("A")), "rule A");

    // A taken name: nothing changes.
    const QByteArray a = readFile(preset("A")), b = readFile(preset("B"));
    // Moving onto a taken name changes neither file.
    EXPECT_EQ(PresetStore::editPreset("A", "B", "x"), PresetStore::EditResult::AlreadyExists);
    EXPECT_EQ(readFile(preset("A")), a);
    EXPECT_EQ(readFile(preset("B")), b);

    // A new name: the rules move, the old file goes.
    EXPECT_EQ(PresetStore::editPreset("A", "C.v2", "moved"), PresetStore::EditResult::Edited);
    EXPECT_FALSE(QFileInfo::exists(preset("A")));
    EXPECT_EQ(ruleNameIn(preset("C.v2")), "rule A");
    EXPECT_EQ(Preset::initFromFile(preset("C.v2"))->comments(), "moved");

    // The write fails (a folder holds the name): the old file stays.
    QDir().mkpath(presets + "/D.qup");
    // The new file could not be written, so the old one is not removed.
    EXPECT_EQ(PresetStore::editPreset("B", "D", "x"), PresetStore::EditResult::WriteFailed);
    EXPECT_EQ(readFile(preset("B")), b);

    // An old file that yields no preset: nothing written, nothing removed.
    writeFile(preset("Broken"), "not an archive");
    // The old file is read before anything is written. Unreadable content stops the edit and no
    // "E" is created.
    EXPECT_EQ(PresetStore::editPreset("Broken", "E", "x"), PresetStore::EditResult::Unreadable);
    EXPECT_EQ(readFile(preset("Broken")), "not an archive");
    EXPECT_FALSE(QFileInfo::exists(preset("E")));
    // "D.qup" is a folder, so it is not listed.
    EXPECT_EQ(PresetStore::presetNames(), presetsInFolderOrder(presets, {"B", "Broken", "C.v2"}));
}

TEST_F(PresetsFolderTest, DeleteAndLoadMissingOrForeignFiles)
{
    writePreset("A", "rule A");
    EXPECT_EQ(PresetStore::rulesFromFile(QUrl::fromLocalFile(preset("A"))).size(), 1);
    EXPECT_TRUE(PresetStore::deletePreset("A"));
    // Deleting a second time reports false.
    EXPECT_FALSE(PresetStore::deletePreset("A"));
    EXPECT_TRUE(PresetStore::rulesFromFile(QUrl::fromLocalFile(preset("A"))).isEmpty());
    writeFile(preset("Foreign"), "plain text");
    EXPECT_TRUE(PresetStore::rulesFromFile(QUrl::fromLocalFile(preset("Foreign"))).isEmpty());
    // An empty URL yields no rules rather than an error.
    EXPECT_TRUE(PresetStore::rulesFromFile(QUrl()).isEmpty());
}
