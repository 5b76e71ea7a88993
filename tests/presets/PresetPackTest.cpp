/*
 * Tests exporting the presets folder into a ZIP pack and importing a pack back, along with the
 * lower-level reader, writer and entry-name checks it rests on. The `PresetsFolderTest` fixture
 * supplies the `root`, `presets`, `outside` and `temp` folders and file helpers. `PresetPackTest`
 * adds `pack()` to name a pack file in `root`. Import results are read from the report: the
 * `extracted` flag, `refusal`, and the lists of imported, newer and not-imported entry names.
 * Hostile packs run as one parameterized test per case. One test installs `StagedPlacement` hooks
 * to break a placement midway and must clear them afterwards so later tests run unhooked.
 */
#include "presets/PresetPack.h"
#include "presets/PresetPackReader.h"
#include "presets/PresetPackWriter.h"
#include "presets/ZipArchiveExtractor.h"

#include "PresetsFixture.h"

#include "platform/FileNameCodec.h"
#include "platform/KeyedArchiver.h"
#include "support/FileBytes.h"
#include "support/RemoveTreeBytes.h"
#include "util/KVBundle.h"
#include "util/StagedPlacement.h"

#include <QDateTime>

#include <unistd.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

// A profile file: a keyed archive whose root is a rule, not a preset.
QByteArray profileBytes()
{
    // A keyed archive whose root is a RegEx rule. Import is expected to list it among the presets
    // it did not import.
    const RenamingRulePtr rule = RuleRegistry::shared().create(QStringLiteral("RenamingRuleRegEx"));
    return KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue<KeyedCodingPtr>(rule));
}

class PresetPackTest : public PresetsFolderTest
{
protected:
    // Pack paths sit directly in `root`. The default name has the pack extension, so export
    // accepts it.
    QString pack(const QString &name = QStringLiteral("p.qupack")) const { return root.path() + "/" + name; }
};

} // namespace

TEST_F(PresetPackTest, ExportWritesEachPresetAtTheTopWithUtf8NamesModesAndDates)
{
    // A name with accented and CJK characters, so the stored entry name needs UTF-8.
    writePreset("Caf\u00e9 \u65e5\u672c", "one");
    writePreset("x.old", "two");
    writeFile(presets + "/ignored.txt");
    ::chmod(QFile::encodeName(preset("x.old")).constData(), 0640);
    const QDateTime stamp(QDate(2023, 5, 17), QTime(14, 30, 10));
    {
        QFile f(preset("x.old"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The time is set inside a block so the file is closed before export reads it.
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }

    EXPECT_EQ(PresetPack::exportPresets(pack()), PresetPack::ExportResult::Exported);
    const QList<ZipEntryInfo> entries = readZip(pack());
    QStringList entryNames;
    for (const ZipEntryInfo &e : entries) {
        entryNames << e.name;
        // Bit 11 of the ZIP general-purpose flag marks the name as UTF-8. It is expected on every
        // entry, the ASCII name included.
        EXPECT_TRUE(e.flag & (1u << 11)) << e.name.toStdString();
        // The high byte 3 names a Unix host, under which the external attributes carry a Unix
        // mode. The low byte is 20.
        EXPECT_EQ(e.versionMadeBy, uLong((3 << 8) | 20));
        // Entries hold the preset files' bytes unchanged and take the same name as the file.
        EXPECT_EQ(e.data, readFile(presets + "/" + e.name));
    }
    ASSERT_EQ(sorted(entryNames), QStringList({"Caf\u00e9 \u65e5\u672c.qup", "x.old.qup"}));
    const ZipEntryInfo &old = entries[entryNames.indexOf("x.old.qup")];
    EXPECT_EQ(old.unixMode, quint32(S_IFREG | 0640));
    EXPECT_EQ(old.date.tm_year, 2023u);
    // The month set as 5 through QDate reads back as 4, so this field counts months from zero.
    EXPECT_EQ(old.date.tm_mon, 4u);
    EXPECT_EQ(old.date.tm_mday, 17u);
    EXPECT_EQ(old.date.tm_hour, 14u);
    EXPECT_EQ(old.date.tm_min, 30u);
    EXPECT_EQ(old.date.tm_sec, 10u);
}

TEST_F(PresetPackTest, ExportNeedsAPackNameAndPresetsAndTellsAFailedWrite)
{
    // The name is valid, so the empty folder alone yields NoPresets.
    EXPECT_EQ(PresetPack::exportPresets(pack()), PresetPack::ExportResult::NoPresets);
    writePreset("A", "a");
    // Both a different extension and a bare "qupack" with no dot are refused before anything is
    // written.
    EXPECT_EQ(PresetPack::exportPresets(pack("p.zip")), PresetPack::ExportResult::NotAPackName);
    EXPECT_EQ(PresetPack::exportPresets(pack("qupack")), PresetPack::ExportResult::NotAPackName);
    // The extension check ignores letter case, so "p.QuPack" exports.
    EXPECT_EQ(PresetPack::exportPresets(pack("p.QuPack")), PresetPack::ExportResult::Exported);
    // The parent folder does not exist, so the write fails.
    EXPECT_EQ(PresetPack::exportPresets(root.path() + "/missing/p.qupack"), PresetPack::ExportResult::WriteFailed);
    QDir().mkpath(pack("folder.qupack"));
    EXPECT_EQ(PresetPack::exportPresets(pack("folder.qupack")), PresetPack::ExportResult::WriteFailed);
    EXPECT_EQ(tree(root.path() + "/folder.qupack"), QStringList());

    // A pack already there is replaced as a whole.
    writeFile(pack(), "old pack");
    EXPECT_EQ(PresetPack::exportPresets(pack()), PresetPack::ExportResult::Exported);
    // The old text file was replaced by a pack of the one preset, not added to.
    EXPECT_EQ(readZip(pack()).size(), 1);
    // No staging file is left beside.
    EXPECT_EQ(tree(root.path()), QStringList({"data", "data/Presets", "data/Presets/A.qup", "folder.qupack", "outside",
                                              "p.QuPack", "p.qupack"}));
    // Only the final extension counts.
    EXPECT_FALSE(PresetPack::hasPackExtension("a.qupack.zip"));
    EXPECT_TRUE(PresetPack::proposedExportName().startsWith("Quillon - Presets "));
    EXPECT_TRUE(PresetPack::proposedExportName().endsWith(".qupack"));
}

TEST_F(PresetPackTest, RoundTripIntoAnEmptyFolderAndOneThatHoldsSomeOfThePresets)
{
    writePreset("One", "one");
    writePreset("Two", "two");
    writePreset("x.old", "three");
    // Three presets, one with a dot inside its name, are exported before the folder is removed.
    ASSERT_EQ(PresetPack::exportPresets(pack()), PresetPack::ExportResult::Exported);

    // Elsewhere: an empty data folder.
    QDir(presets).removeRecursively();
    PresetPack::ImportReport report = PresetPack::importPack(pack());
    EXPECT_TRUE(report.extracted);
    EXPECT_EQ(sorted(report.imported), QStringList({"One.qup", "Two.qup", "x.old.qup"}));
    EXPECT_TRUE(report.newer.isEmpty());
    EXPECT_TRUE(report.notImported.isEmpty());
    EXPECT_EQ(PresetStore::presetNames(), presetsInFolderOrder(presets, {"One", "Two", "x.old"}));
    // The dotted name "x.old" comes back whole, with its own rule.
    EXPECT_EQ(ruleNameIn(preset("x.old")), "three");
    EXPECT_TRUE(scratchLeftovers().isEmpty()) << scratchLeftovers().join(", ").toStdString();

    // A folder that already holds some: the same name is replaced, the rest stays.
    QDir(presets).removeRecursively();
    writePreset("Two", "mine");
    writePreset("Own", "own");
    report = PresetPack::importPack(pack());
    // "Two" is counted as imported even though it replaced an existing file.
    EXPECT_EQ(report.imported.size(), 3);
    EXPECT_EQ(PresetStore::presetNames(), presetsInFolderOrder(presets, {"One", "Own", "Two", "x.old"}));
    // The pack's copy of "Two" won over the one already there.
    EXPECT_EQ(ruleNameIn(preset("Two")), "two");
    // A preset the pack does not hold is left alone.
    EXPECT_EQ(ruleNameIn(preset("Own")), "own");
    EXPECT_TRUE(scratchLeftovers().isEmpty());
}

TEST_F(PresetPackTest, ImportTakesTopLevelPresetsOfKnownVersionsOnly)
{
    // A mix of entries: two known versions, a newer version, nested and hidden files, an
    // upper-case extension, a text file, bytes that are not an archive, and an archive whose root
    // is a rule.
    ASSERT_TRUE(writeZip(pack(), {
        {"v1.qup", presetBytes("v1")},
        {"v2.qup", presetBytes("v2", {}, QVariant::fromValue<qint64>(2))},
        {"noversion.qup", presetBytes("v0", {}, QVariant())},
        {"inner/nested.qup", presetBytes("nested")},
        {"inner/", {}},
        {".hidden.qup", presetBytes("hidden")},
        {"UPPER.QUP", presetBytes("upper")},
        {"readme.txt", "text"},
        {"broken.qup", "not a keyed archive"},
        {"profile.qup", profileBytes()},
    }));
    const PresetPack::ImportReport report = PresetPack::importPack(pack());
    EXPECT_TRUE(report.extracted);
    // A missing version is imported like version 1, while version 2 goes to `newer`.
    EXPECT_EQ(sorted(report.imported), QStringList({"noversion.qup", "v1.qup"}));
    EXPECT_EQ(report.newer, QStringList({"v2.qup"}));
    // Only entries that look like top-level presets and fail to load are reported. Nested, hidden,
    // upper-case and non-preset entries appear in no list.
    EXPECT_EQ(sorted(report.notImported), QStringList({"broken.qup", "profile.qup"}));
    EXPECT_EQ(PresetStore::presetNames(), presetsInFolderOrder(presets, {"noversion", "v1"}));
    // Newer and refused entries leave no file in the presets folder.
    EXPECT_EQ(tree(presets), QStringList({"noversion.qup", "v1.qup"}));
    EXPECT_TRUE(scratchLeftovers().isEmpty());

    // Presets only inside a folder: nothing, and nothing to tell.
    ASSERT_TRUE(writeZip(pack("nested.qupack"), {{"Presets/", {}}, {"Presets/a.qup", presetBytes("a")}}));
    const PresetPack::ImportReport nested = PresetPack::importPack(pack("nested.qupack"));
    EXPECT_TRUE(nested.extracted);
    // Entries under a folder are skipped silently, though extraction itself succeeded.
    EXPECT_TRUE(nested.imported.isEmpty() && nested.newer.isEmpty() && nested.notImported.isEmpty());
}

TEST_F(PresetPackTest, AFailedCopyKeepsTheUsersPresetAndAFolderIsNeverReplaced)
{
    writePreset("Mine", "mine");
    // A folder named like a preset, holding a file, so import has to meet a folder where it would
    // place a preset.
    QDir().mkpath(presets + "/Folder.qup");
    writeFile(presets + "/Folder.qup/keep");
    ASSERT_TRUE(writeZip(pack(), {{"Mine.qup", presetBytes("theirs")}, {"Folder.qup", presetBytes("f")}}));

    // The new copy vanishes after the old file was moved aside.
    StagedPlacementHooks hooks;
    // Set together with the hook below so the placement takes the step that moves the old file
    // aside first.
    hooks.withoutExchange = true;
    // The hook deletes the staged copy inside each staging folder for "Mine.qup", so the new file
    // is gone just after the old one was moved aside.
    hooks.afterOldMovedAside = [this] {
        for (const QString &staging : QDir(presets).entryList({".Mine.qup.copy-*"}, QDir::Dirs | QDir::Hidden))
            QFile::remove(presets + "/" + staging + "/new");
    };
    StagedPlacement::setHooksForTesting(&hooks);
    const PresetPack::ImportReport report = PresetPack::importPack(pack());
    // Cleared at once so later tests run without the hook.
    StagedPlacement::setHooksForTesting(nullptr);

    // Both the broken placement and the folder collision are reported as not imported.
    EXPECT_EQ(sorted(report.notImported), QStringList({"Folder.qup", "Mine.qup"}));
    // The user's file was moved back, so its own rule is still there.
    EXPECT_EQ(ruleNameIn(preset("Mine")), "mine");
    // The folder and its contents are untouched, and no staging folder remains.
    EXPECT_EQ(tree(presets), QStringList({"Folder.qup", "Folder.qup/keep", "Mine.qup"}));
}

namespace {

// One hostile pack: a case name, which also names the gtest instance, and the entries to write.
struct HostileCase
{
    const char *name;
    QList<ZipEntrySpec> entries;
};

// Each pack also holds a good preset, which must not be imported either.
const QList<HostileCase> &hostileCases()
{
    static const QList<HostileCase> cases = {
        {"zipSlip", {{"../escaped.qup", presetBytes("x")}}},
        {"zipSlipDeeper", {{"a/../../outside/escaped.qup", presetBytes("x")}}},
        {"zipSlipInFolder", {{"Presets/../../escaped.qup", presetBytes("x")}}},
        {"absolute", {{"/tmp/escaped.qup", presetBytes("x")}}},
        {"dotComponent", {{"./escaped.qup", presetBytes("x")}}},
        {"emptyComponent", {{"a//escaped.qup", presetBytes("x")}}},
        {"backslash", {{"..\\escaped.qup", presetBytes("x")}}},
        {"symlink", {{"link.qup", "../outside", true, S_IFLNK | 0777}}},
        {"symlinkInFolder", {{"d/link", "/etc", true, S_IFLNK | 0777}}},
        {"badUtf8", {{"\xff\xfe.qup", presetBytes("x"), true}}},
        {"sameNameTwice", {{"twice.qup", presetBytes("x")}, {"twice.qup", presetBytes("y")}}},
    };
    return cases;
}

// Combines the presets fixture with a gtest parameter, so each case gets a fresh folder tree.
class HostilePackTest : public PresetPackTest, public ::testing::WithParamInterface<HostileCase>
{
};

} // namespace

TEST_P(HostilePackTest, WritesNothingOutsideTheScratchFolderAndKeepsEveryPreset)
{
    writePreset("good", "mine");
    writePreset("Kept", "kept");
    const QByteArray good = readFile(preset("good"));
    QList<ZipEntrySpec> entries = GetParam().entries;
    // A valid preset goes first. It must not be imported either, which shows the refusal covers
    // the whole pack and not just the bad entry.
    entries.prepend({"good.qup", presetBytes("theirs")});
    ASSERT_TRUE(writeZip(pack(), entries));

    const PresetPack::ImportReport report = PresetPack::importPack(pack());
    EXPECT_FALSE(report.extracted);
    EXPECT_FALSE(report.refusal.isEmpty());
    EXPECT_TRUE(report.imported.isEmpty());
    // The user's "good" preset keeps its own bytes rather than the pack's "theirs".
    EXPECT_EQ(readFile(preset("good")), good);
    EXPECT_EQ(tree(presets), QStringList({"Kept.qup", "good.qup"}));
    // Cases such as zipSlipDeeper aim at `outside`, and it must stay empty.
    EXPECT_EQ(tree(outside), QStringList());
    // Besides the fixture folders and the pack, only the first entry found under tmp may exist. An
    // escaped file anywhere in root would fail this.
    EXPECT_EQ(tree(root.path()), QStringList({"data", "data/Presets", "data/Presets/Kept.qup", "data/Presets/good.qup",
                                              "outside", "p.qupack", "tmp", "tmp/" + tree(temp).value(0)}));
    EXPECT_TRUE(scratchLeftovers().isEmpty()) << scratchLeftovers().join(", ").toStdString();
}

// Each case becomes its own test named after the case, so a failure names the hostile entry.
INSTANTIATE_TEST_SUITE_P(Entries, HostilePackTest, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase> &info) { return std::string(info.param.name); });

TEST_F(PresetPackTest, NulInANameAndDamagedArchivesAreRefused)
{
    const QString scratch = root.path() + "/scratch";
    QDir().mkpath(scratch);
    QString error;

    ASSERT_TRUE(writeZip(pack(), {{"aZb.qup", presetBytes("x")}}));
    // The patched name has the same seven-byte length, so the rest of the archive keeps its
    // offsets and only the NUL makes it bad.
    patchFile(pack(), "aZb.qup", QByteArray("a\0b.qup", 7));
    // No list of extracted names is wanted here, hence nullptr. The error text has to mention NUL.
    EXPECT_FALSE(PresetPackReader::extractPresets(pack(), scratch, nullptr, &error));
    EXPECT_TRUE(error.contains("NUL")) << error.toStdString();

    // Not a ZIP archive, an empty file, a truncated archive, flipped data.
    writeFile(pack("text.qupack"), "just text");
    writeFile(pack("empty.qupack"), "");
    // A long rule name gives an archive with enough bytes to cut in half and to damage.
    ASSERT_TRUE(writeZip(pack("whole.qupack"), {{"a.qup", presetBytes(QString(2000, u'a'))}}));
    const QByteArray whole = readFile(pack("whole.qupack"));
    writeFile(pack("cut.qupack"), whole.left(whole.size() / 2));
    QByteArray flipped = whole;
    // One byte at offset 60 is flipped by XOR with 0x55.
    flipped[60] = char(flipped[60] ^ 0x55);
    writeFile(pack("flipped.qupack"), flipped);
    // "missing.qupack" is never written, so a missing file is refused too.
    for (const char *name : {"text.qupack", "empty.qupack", "cut.qupack", "flipped.qupack", "missing.qupack"})
        EXPECT_FALSE(PresetPackReader::extractPresets(pack(name), scratch, nullptr, &error)) << name;
    const QString fresh = root.path() + "/fresh";
    QDir().mkpath(fresh);
    // The same intact archive extracts into an empty folder, so the failures above came from the
    // damage alone.
    EXPECT_TRUE(PresetPackReader::extractPresets(pack("whole.qupack"), fresh, nullptr, &error)) << error.toStdString();
}

TEST_F(PresetPackTest, EntryCountAndUncompressedSizeAreCapped)
{
    const QString scratch = root.path() + "/scratch";
    PresetPackReader::Limits limits;
    // Small caps, so tiny archives can exceed them.
    limits.maxEntries = 3;
    limits.maxTotalBytes = 4096;
    QString error;
    QStringList extracted;

    QList<ZipEntrySpec> four;
    for (int i = 0; i < 4; ++i)
        four.append({QByteArray("e") + QByteArray::number(i) + ".txt", "x"});
    ASSERT_TRUE(writeZip(pack("four.qupack"), four));
    QDir().mkpath(scratch);
    EXPECT_FALSE(PresetPackReader::extractPresets(pack("four.qupack"), scratch, &extracted, &error, limits));
    EXPECT_TRUE(error.contains("entries")) << error.toStdString();

    // A huge entry, also one that is not a preset; it compresses to almost nothing.
    ASSERT_TRUE(writeZip(pack("huge.qupack"), {{"a.qup", "x"}, {"big.bin", QByteArray(5000, '\0')}}));
    EXPECT_FALSE(PresetPackReader::extractPresets(pack("huge.qupack"), scratch, &extracted, &error, limits));
    EXPECT_TRUE(error.contains("bytes")) << error.toStdString();
    // The refused pack leaves nothing behind in the scratch folder.
    EXPECT_EQ(tree(scratch), QStringList());

    // A stated size below the real one: reading stops at the statement.
    ASSERT_TRUE(writeZip(pack("lying.qupack"), {{"a.qup", QByteArray(3000, 'z')}}));
    // One four-byte field in the archive is overwritten with another value, so the stated size no
    // longer matches the entry's 3000 bytes. The extraction has to fail.
    patchFile(pack("lying.qupack"), QByteArray("\xb8\x0b\x00\x00", 4), QByteArray("\x0a\x00\x00\x00", 4));
    EXPECT_FALSE(PresetPackReader::extractPresets(pack("lying.qupack"), scratch, &extracted, &error, limits));

    // Within the caps.
    ASSERT_TRUE(writeZip(pack("fine.qupack"), {{"a.qup", QByteArray(3000, 'z')}, {"b.qup", "y"}}));
    const QString fine = root.path() + "/fine";
    QDir().mkpath(fine);
    EXPECT_TRUE(PresetPackReader::extractPresets(pack("fine.qupack"), fine, &extracted, &error, limits))
        << error.toStdString();
    // The list holds only this call's entries, in archive order.
    EXPECT_EQ(extracted, QStringList({"a.qup", "b.qup"}));
    EXPECT_EQ(readFile(fine + "/a.qup"), QByteArray(3000, 'z'));
}

TEST(PresetPackNames, EntryNamesAreDecodedAndChecked)
{
    bool ok = false;
    // With the UTF-8 flag, valid UTF-8 bytes decode as UTF-8.
    EXPECT_EQ(ZipArchiveExtractor::decodeEntryName("Caf\xc3\xa9.qup", true, &ok), "Caf\u00e9.qup");
    EXPECT_TRUE(ok);
    // Without the flag: UTF-8 when valid, else code page 437.
    EXPECT_EQ(ZipArchiveExtractor::decodeEntryName("Caf\xc3\xa9.qup", false, &ok), "Caf\u00e9.qup");
    EXPECT_EQ(ZipArchiveExtractor::decodeEntryName("Caf\x82.qup", false, &ok), "Caf\u00e9.qup");
    EXPECT_TRUE(ok);
    // With the flag set, bytes that are not valid UTF-8 make `ok` false instead of falling back to
    // code page 437.
    ZipArchiveExtractor::decodeEntryName("Caf\x82.qup", true, &ok);
    EXPECT_FALSE(ok);

    // Dots and spaces inside a name, a bare ".qup", "..." and a trailing slash for a folder are
    // all accepted.
    for (const char *good : {"a.qup", "folder/", "folder/a.qup", "a..b.qup", ".qup", "...", " a "})
        EXPECT_TRUE(ZipArchiveExtractor::entryNameProblem(QString::fromUtf8(good)).isEmpty()) << good;
    // Refused: an empty name, an absolute path, "." or ".." as a component, an empty component, a
    // backslash, and a name made only of slashes.
    for (const char *bad : {"", "/a.qup", "../a.qup", "a/../b", "./a", "a/.", "a//b", "//", "a\\b", "folder//"})
        EXPECT_FALSE(ZipArchiveExtractor::entryNameProblem(QString::fromUtf8(bad)).isEmpty()) << bad;
}

TEST_F(PresetPackTest, WriterLeavesAnExistingPackWhenAFileCannotBeRead)
{
    writeFile(pack(), "old pack");
    // A source file that cannot be read fails the whole write.
    EXPECT_FALSE(PresetPackWriter::writePack({root.path() + "/missing.qup"}, pack()));
    EXPECT_EQ(readFile(pack()), "old pack");
    // No other file whose name contains "p.qupack" is left, such as a staging copy.
    EXPECT_EQ(tree(root.path()).filter("p.qupack"), QStringList({"p.qupack"}));
}

// Folders and presets whose names are not UTF-8, each beside the valid twin
// that shows alike: the pack is written, read and imported by their bytes,
// and the twins are never read, written or replaced.
TEST_F(PresetPackTest, ExportsAndImportsThroughNamesThatAreNotUtf8)
{
    // Paths are built as bytes from here on, since the folder names below do not decode to text
    // and back unchanged.
    const QByteArray base = fileNameEncode(root.path());
    const QByteArray twin = "\xef\xbf\xbd";
    // Each folder name ends in a byte that is not valid UTF-8. Beside it is a twin whose last byte
    // is replaced by the bytes that byte decodes to, so both show the same name.
    for (const char *folder : {"dat\xfe", "out\xff", "new\xfd", "tmp\xfc"}) {
        const QByteArray stray = base + '/' + folder;
        for (const QByteArray &path : {stray, stray.chopped(1) + twin}) {
            ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
            ASSERT_EQ(::mkdir((path + "/Presets").constData(), 0755), 0);
        }
        writeBytes(stray.chopped(1) + twin + "/Presets/t.qup", "twin's");
    }
    writeBytes(base + "/out" + twin + "/p.qupack", "twin's pack");
    // The temporary folder is also a stray name, so staging has to work by bytes too.
    KVFileUtil::setTempDirectoryForTesting(fileNameDecode(base + "/tmp\xfc"));

    // This local struct hides `quillon::Preset` inside this test.
    struct Preset
    {
        QByteArray name;   // the file's name in "Presets"
        QString rule;
        bool utf8;         // the entry is flagged as UTF-8
        QString imported;  // its name once imported (no flag: code page 437)
    };
    // One name with an invalid byte, one twin in valid UTF-8, and one single Latin-1 byte. Only
    // the twin is flagged, and the other two decode through code page 437 on import.
    const Preset cases[] = {
        {"a\xff.qup", "stray", false, QStringLiteral("a\u00a0.qup")},
        {"a" + twin + ".qup", "twin", true, QStringLiteral("a\ufffd.qup")},
        {"caf\xe9.qup", "latin", false, QStringLiteral("caf\u0398.qup")},
    };
    KVFileUtil::setDataDirectoryForTesting(fileNameDecode(base + "/dat\xfe"));
    for (const Preset &p : cases)
        writeBytes(base + "/dat\xfe/Presets/" + p.name, presetBytes(p.rule));
    QStringList names;
    for (const Preset &p : cases)
        names << fileNameDecode(p.name.chopped(4));
    // The listed names are the decoded file names without ".qup".
    EXPECT_EQ(sorted(PresetStore::presetNames()), sorted(names));

    const QString packPath = fileNameDecode(base + "/out\xff/p.qupack");
    ASSERT_EQ(PresetPack::exportPresets(packPath), PresetPack::ExportResult::Exported);
    // The twin's pack kept its content, so the export went to the stray path.
    EXPECT_EQ(readBytes(base + "/out" + twin + "/p.qupack"), "twin's pack");
    const QList<ZipEntryInfo> entries = readZip(packPath);
    // Entries are matched by their raw name bytes, which must equal the file names' bytes.
    ASSERT_EQ(entries.size(), 3);
    for (const Preset &p : cases) {
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&p](const ZipEntryInfo &e) { return e.rawName == p.name; });
        ASSERT_NE(entry, entries.end()) << p.rule.toStdString();
        // Only the name that is valid UTF-8 carries the flag.
        EXPECT_EQ(bool(entry->flag & (1u << 11)), p.utf8) << p.rule.toStdString();
        EXPECT_EQ(entry->data, readBytes(base + "/dat\xfe/Presets/" + p.name)) << p.rule.toStdString();
    }

    KVFileUtil::setDataDirectoryForTesting(fileNameDecode(base + "/new\xfd"));
    const PresetPack::ImportReport report = PresetPack::importPack(packPath);
    EXPECT_TRUE(report.extracted) << report.refusal.toStdString();
    QStringList imported;
    for (const Preset &p : cases) {
        imported << p.imported;
        // Each import lands under its decoded name and holds its own rule.
        EXPECT_EQ(ruleNameIn(fileNameDecode(base + "/new\xfd/Presets/") + p.imported), p.rule) << p.rule.toStdString();
    }
    EXPECT_EQ(sorted(report.imported), sorted(imported));
    // Each twin still holds only its preset, and the "out" twin also its pack, so none was read,
    // written or replaced.
    for (const char *folder : {"dat", "out", "new", "tmp"})
        EXPECT_EQ(treeBytes(base + '/' + folder + twin), (QList<QByteArray>{"Presets", "Presets/t.qup"}) +
                      (QByteArray(folder) == "out" ? QList<QByteArray>{"p.qupack"} : QList<QByteArray>{}))
            << folder;
    // The program's folder under the stray tmp is empty, with no staging leftovers.
    EXPECT_EQ(treeBytes(base + "/tmp\xfc/" + fileNameEncode(KVBundle::productId())), QList<QByteArray>{});
    removeTreeContentsByBytes(root.path());
}
