// The profile sets the program ships: every file the build wrote is one of
// the source's profiles and loads as the browse menu loads it, and each
// profile renames the sample names of its description as they say.
#include "engine/File.h"
#include "engine/PreviewPass.h"
#include "engine/rules/RenamingRuleAppleScript.h"
#include "platform/KeyedUnarchiver.h"
#include "presets/profilegen/ProfileSource.h"
#include "util/KVFileUtil.h"

#include "ProfileSetFixture.h"
#include "support/DataFolders.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace quillon;
using namespace quillon::testing;

namespace {

// The profile kinds checked. The same names appear in the source JSON files and in the built
// folders.
const QStringList kKinds{u"RegEx"_qs, u"AppleScript"_qs};

QString sourcePath(const QString &kind)
{
    return QStringLiteral(QUILLON_SOURCE_DIR "/resources/profile-sources/") + kind + u".json"_qs;
}

QString builtSet(const QString &kind)
{
    return QStringLiteral(QUILLON_BINARY_DIR "/share/quillon/Profiles/") + kind;
}

std::optional<ProfileSource> readSource(const QString &kind, QString *error = nullptr)
{
    return ProfileSource::readFromFile(sourcePath(kind), error);
}

// Every file below the folder, relative, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(folder).relativeFilePath(it.next()));
    out.sort();
    return out;
}

// One shipped profile: its kind, its position in the source's profile list, and its name, which is
// used only for test names and messages.
struct ShippedProfile
{
    QString kind;
    qsizetype index = 0;
    QString name;
};

// Lets gtest print a parameter as kind/name in failure messages.
void PrintTo(const ShippedProfile &p, std::ostream *os) { *os << qPrintable(p.kind + u'/' + p.name); }

// Runs when the suite is instantiated. A kind whose source fails to read adds no profiles here;
// BuiltSetHoldsExactlyTheSourcesProfiles then fails for that kind instead.
std::vector<ShippedProfile> shippedProfiles()
{
    std::vector<ShippedProfile> out;
    for (const QString &kind : kKinds) {
        if (const std::optional<ProfileSource> source = readSource(kind)) {
            for (qsizetype i = 0; i < source->profiles().size(); ++i)
                out.push_back({kind, i, source->profiles()[i].name});
        }
    }
    return out;
}

// gtest names accept only letters, digits and underscores, so only ASCII letters and digits of the
// name are kept. For example, kind RegEx with name "Date (ISO)" gives "RegEx_DateISO".
std::string testName(const ::testing::TestParamInfo<ShippedProfile> &info)
{
    QString name = info.param.kind + u'_';
    for (QChar c : info.param.name)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            name += c;
    return name.toStdString();
}

} // namespace

class ShippedProfileSetTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(ShippedProfileSetTest, BuiltSetHoldsExactlyTheSourcesProfiles)
{
    const QString kind = QString::fromLatin1(GetParam());
    QString error;
    const std::optional<ProfileSource> source = readSource(kind, &error);
    ASSERT_TRUE(source) << qPrintable(error);
    EXPECT_EQ(source->kindName(), kind);
    // A floor on how many profiles each source must list: 10 for RegEx, 5 for AppleScript.
    EXPECT_GE(source->profiles().size(), kind == u"RegEx" ? 10 : 5);

    QStringList expected{u"KVInfo.plist"_qs};
    for (const ProfileSourceEntry &entry : source->profiles())
        expected.append(source->fileName(entry));
    expected.sort();
    // The lists are compared as newline-joined strings so that a failure prints both lists line by
    // line.
    EXPECT_EQ(filesBelow(builtSet(kind)).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    // Raised from the empty first sets, so that installs holding those get these.
    EXPECT_EQ(KVFileUtil::readDirectoryVersion(builtSet(kind)), std::optional<qint64>(2));

    // The raw bytes of each built file must not hold the no_observe_ prefix, so run-time state
    // never ships.
    for (const ProfileSourceEntry &entry : source->profiles()) {
        QFile file(builtSet(kind) + u'/' + source->fileName(entry));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        EXPECT_FALSE(file.readAll().contains("no_observe_")) << qPrintable(file.fileName());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShippedProfileSetTest, ::testing::Values("RegEx", "AppleScript"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

class ShippedProfileSetInstallTest : public DataFoldersTest
{
};

TEST_F(ShippedProfileSetInstallTest, ReplacesTheEmptyFirstSetOnce)
{
    for (const QString &kind : kKinds) {
        const QString common = data + u"/Profiles/"_qs + kind + u"/Common"_qs;
        // A version 1 folder stands for an install that holds the empty first set.
        writeVersion(common, 1);
        ASSERT_EQ(KVFileUtil::readDirectoryVersion(common), std::optional<qint64>(1));

        // The first sync must copy, leaving Common with exactly the built files. The second must
        // then find nothing to do and return false.
        EXPECT_TRUE(KVFileUtil::syncSourceFolderIfNeeded(builtSet(kind), common)) << qPrintable(kind);
        EXPECT_EQ(filesBelow(common), filesBelow(builtSet(kind))) << qPrintable(kind);
        EXPECT_FALSE(KVFileUtil::syncSourceFolderIfNeeded(builtSet(kind), common)) << qPrintable(kind);
    }
}

class ShippedProfileTest : public ::testing::TestWithParam<ShippedProfile>
{
};

TEST_P(ShippedProfileTest, LoadsAndRenamesItsExamples)
{
    const ShippedProfile &param = GetParam();
    const std::optional<ProfileSource> source = readSource(param.kind);
    ASSERT_TRUE(source);
    // The source is read again in each test, and the stored index picks the same entry that
    // shippedProfiles saw.
    const ProfileSourceEntry &entry = source->profiles()[param.index];

    // Read as the browse menu's load reads a profile file.
    const QString path = builtSet(param.kind) + u'/' + source->fileName(entry);
    // Unarchiving is limited to RenamingRule::archiveClasses, as the browse menu's load does.
    const RenamingRulePtr rule =
        RenamingRule::fromArchivedValue(KeyedUnarchiver::unarchiveObjectWithFile(path, RenamingRule::archiveClasses()));
    ASSERT_TRUE(rule) << qPrintable(path);
    EXPECT_EQ(rule->className(), u"RenamingRule"_qs + param.kind);
    EXPECT_EQ(rule->name(), entry.name);
    EXPECT_TRUE(rule->enabled());

    // The description says what the profile does and shows its examples.
    auto *script = dynamic_cast<RenamingRuleAppleScript *>(rule.get());
    // For a script, the description is its code's first two blank-line-separated paragraphs, and
    // the first must start with "-- " and the name. For RegEx, it is the regExDescription option.
    const QString description = script
        ? script->appleScriptCode().section(u"\n\n"_qs, 0, 1)
        : RenamingRule::attributedTextValue(rule->option(u"regExDescription"_qs)).string();
    if (script) {
        EXPECT_TRUE(description.startsWith(u"-- "_qs + entry.name)) << qPrintable(description);
    }
    EXPECT_TRUE(description.contains(entry.description)) << qPrintable(description);
    for (const ProfileExample &example : entry.examples) {
        // Each example must appear in the description as "from" -> "to", quotes included.
        const QString shown = u'"' + example.from + u"\" -> \""_qs + example.to + u'"';
        EXPECT_TRUE(description.contains(shown)) << qPrintable(description) << "\nlacks " << qPrintable(shown);
    }

    // One preview pass over items of the example names, in their order.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileList files;
    for (const ProfileExample &example : entry.examples) {
        // Each example name is written as a real file in the temporary folder before
        // File::fromPath refers to it.
        writeFile(dir.filePath(example.from));
        files.append(File::fromPath(dir.filePath(example.from), false));
    }
    PreviewPass::run(files, {rule}, u"-"_qs);
    ASSERT_EQ(files.size(), entry.examples.size());
    // Only the file name of each destination path is compared, in the order of the examples.
    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_EQ(QFileInfo(files[i]->destinationPath()).fileName().toStdString(), entry.examples[i].to.toStdString())
            << qPrintable(entry.examples[i].from);

    // Every item's run succeeds, not only the last one the status tells of.
    if (script) {
        for (const FilePtr &file : files) {
            // Each file is run by itself and the status is checked after each run, because
            // lastErrorStatus reflects only the latest run.
            script->applyRuleWithString(file->resourceLastComponent(), *file, files);
            EXPECT_EQ(script->lastErrorStatus(), 0)
                << qPrintable(file->resourceLastComponent()) << "\n" << qPrintable(script->lastErrorString());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, ShippedProfileTest, ::testing::ValuesIn(shippedProfiles()), testName);
