// Installs this build into a temporary prefix and checks that the installed
// program finds its parts the way it looks them up at start.
#include "engine/MetadataTestSupport.h"
#include "engine/metadata/MediaInfoHelperPool.h"
#include "util/KVBundle.h"
#include "util/KVFileUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace quillon {
namespace {

// The build folder, fixed when the test is compiled.
const QString kBuildDir = QStringLiteral(QUILLON_BINARY_DIR);
// Hang guard only.
constexpr int kProcessTimeoutMs = 120000;

::testing::AssertionResult run(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    // Merges stderr into stdout so a failure report shows both in one text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return ::testing::AssertionFailure() << program.toStdString() << " does not start";
    if (!process.waitForFinished(kProcessTimeoutMs)) {
        // Killing and then waiting for the process ensures no process outlives the test.
        process.kill();
        process.waitForFinished();
        return ::testing::AssertionFailure() << program.toStdString() << " did not end";
    }
    const QString text = QString::fromUtf8(process.readAll());
    // Output is set even when the run fails, so the caller can show it.
    if (output)
        *output = text;
    // A crash or a non-zero exit code counts as failure.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ::testing::AssertionFailure() << program.toStdString() << " failed:\n" << text.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult installInto(const QString &prefix)
{
    // Runs "cmake --install <build dir> --prefix <prefix>".
    return run(QStringLiteral(QUILLON_CMAKE_COMMAND), {QStringLiteral("--install"), kBuildDir, QStringLiteral("--prefix"), prefix});
}

// Every file under root by its relative path, with its content.
QMap<QString, QByteArray> filesUnder(const QString &root)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included; only files are listed, so empty folders do not take part in
    // comparisons.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that cannot be opened is left out of the map.
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(root).relativeFilePath(file.fileName()), file.readAll());
    }
    return files;
}

TEST(InstallTest, ProgramFindsItsHelperAndProfileSets)
{
    // The build tree: the helper beside the program, resources in ../share.
    const QString buildBin = kBuildDir + QStringLiteral("/bin");
    // In the build tree, the helper is looked up beside the program.
    EXPECT_EQ(MediaInfoHelperPool::helperPathFor(buildBin), buildBin + QStringLiteral("/quillon-mediainfo-helper"));
    EXPECT_EQ(KVBundle::resourcesDirectoryFor(buildBin), kBuildDir + QStringLiteral("/share/quillon"));

    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString prefix = tmp.filePath(QStringLiteral("prefix"));
    ASSERT_TRUE(installInto(prefix));
    const QString bin = prefix + QStringLiteral("/bin");
    EXPECT_TRUE(QFileInfo(bin + QStringLiteral("/quillon")).isExecutable());

    const QString helper = MediaInfoHelperPool::helperPathFor(bin);
    // In an installed prefix, the helper is under libexec instead.
    EXPECT_EQ(helper, prefix + QStringLiteral("/libexec/quillon/quillon-mediainfo-helper"));
    MediaInfoHelperPool pool(helper, {}, 1);
    // Reading a fixture through the installed helper shows that it runs, not only that it exists.
    const MediaInfoHelperPool::Answer answer = pool.read(test::mediaFixture("tone.wav"), {"0:Format"});
    EXPECT_EQ(answer.outcome, MediaInfoHelperPool::Outcome::Read);
    EXPECT_EQ(answer.values, std::vector<std::string>{"Wave"});

    const QString resources = KVBundle::resourcesDirectoryFor(bin);
    EXPECT_EQ(resources, prefix + QStringLiteral("/share/quillon"));
    EXPECT_TRUE(QFileInfo(resources + QStringLiteral("/quillon.db")).isFile());
    const QString builtSets = kBuildDir + QStringLiteral("/share/quillon/Profiles/");
    for (const QString &kind : {QStringLiteral("RegEx"), QStringLiteral("AppleScript")}) {
        const QString set = resources + QStringLiteral("/Profiles/") + kind;
        // Each installed set must have a readable directory version.
        EXPECT_TRUE(KVFileUtil::readDirectoryVersion(set).has_value()) << kind.toStdString();
        const QMap<QString, QByteArray> installed = filesUnder(set);
        // Prevents an empty installed set from passing the next check by matching an empty build
        // folder.
        EXPECT_GT(installed.size(), 1) << kind.toStdString();
        // Same relative paths and the same bytes as the built set.
        EXPECT_EQ(installed, filesUnder(builtSets + kind)) << kind.toStdString();
    }

    // Installing again replaces the sets: a profile no longer shipped goes.
    const QString stale = resources + QStringLiteral("/Profiles/RegEx/Stale.qupr");
    // Creates an empty profile that no build ships; the second install must remove it.
    QFile staleFile(stale);
    ASSERT_TRUE(staleFile.open(QIODevice::WriteOnly));
    staleFile.close();
    ASSERT_TRUE(installInto(prefix));
    EXPECT_FALSE(QFileInfo::exists(stale));
    // After reinstalling, the whole Profiles tree matches the build, so nothing extra is left
    // behind.
    EXPECT_EQ(filesUnder(resources + QStringLiteral("/Profiles")), filesUnder(builtSets));

    // A program folder with neither layout.
    const QString elsewhere = tmp.filePath(QStringLiteral("elsewhere/bin"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // With neither layout found, the helper path falls back to beside the program and the
    // resources folder is null.
    EXPECT_EQ(MediaInfoHelperPool::helperPathFor(elsewhere), elsewhere + QStringLiteral("/quillon-mediainfo-helper"));
    EXPECT_TRUE(KVBundle::resourcesDirectoryFor(elsewhere).isNull());
}

// The key's value in the file's "[Desktop Entry]" group, escapes of the
// string type undone; null when absent.
QString desktopEntryValue(const QString &entryText, const QString &key)
{
    // Keys are matched only inside "[Desktop Entry]"; any other group header, such as "[Desktop
    // Action New]", switches matching off.
    bool inGroup = false;
    for (const QString &line : entryText.split(u'\n')) {
        if (line.startsWith(u'['))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.startsWith(key + u'=')) {
            QString value;
            // The text after "key=".
            const QString raw = line.mid(key.size() + 1);
            for (qsizetype i = 0; i < raw.size(); ++i) {
                // Only a doubled backslash is undone: raw "a\\b" becomes "a\b". Other escapes stay
                // as written.
                if (raw[i] == u'\\' && i + 1 < raw.size() && raw[i + 1] == u'\\')
                    ++i;
                value += raw[i];
            }
            return value;
        }
    }
    // Null, not empty, when the key is absent.
    return {};
}

// The arguments of an Exec value: "%%" read as "%", any field code as "%?",
// then quoted arguments unquoted.
QStringList execArguments(const QString &exec)
{
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool inArgument = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar ch = exec[i];
        // Handled before quoting: "%%" gives "%", any other "%x" gives "%?". A "%" that is the
        // last character is kept as it is.
        if (ch == u'%' && i + 1 < exec.size()) {
            current += exec[++i] == u'%' ? QStringLiteral("%") : QStringLiteral("%?");
        } else if (quoted) {
            // Inside quotes, a backslash takes the next character literally.
            if (ch == u'\\' && i + 1 < exec.size())
                current += exec[++i];
            else if (ch == u'"')
                quoted = false;
            else
                current += ch;
        } else if (ch == u' ') {
            // A space ends an argument only if one was started, so runs of spaces produce no empty
            // arguments.
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
            // Skips the line that marks an argument as started.
            continue;
        } else if (ch == u'"') {
            // An opening quote starts an argument, so "" gives one empty argument.
            quoted = true;
        } else {
            current += ch;
        }
        inArgument = true;
    }
    if (inArgument)
        arguments << current;
    return arguments;
}

class DesktopEntryTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(DesktopEntryTest, MenuEntryStartsTheInstalledProgramWithItsIcon)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The parameter becomes the prefix folder's name, special characters included.
    const QString prefix = tmp.filePath(QString::fromUtf8(GetParam()));
    ASSERT_TRUE(installInto(prefix));

    const QString entry = prefix + QStringLiteral("/share/applications/quillon.desktop");
    QString report;
    // Needs desktop-file-validate on the PATH.
    EXPECT_TRUE(run(QStringLiteral("desktop-file-validate"), {entry}, &report))
        << "desktop-file-validate comes with desktop-file-utils (scripts/install-deps)";
    // The validator prints nothing for a valid file, so even a warning fails the test.
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();

    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_EQ(desktopEntryValue(text, QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(desktopEntryValue(text, QStringLiteral("Categories")), QStringLiteral("Utility;"));
    // The program opens no files from its command line: no field codes.
    const QStringList exec = execArguments(desktopEntryValue(text, QStringLiteral("Exec")));
    // Joining with '|' makes an unwanted split show up as a '|' in the message; the only accepted
    // result is one argument equal to the installed program's path.
    EXPECT_EQ(exec.join(u'|').toStdString(), (prefix + QStringLiteral("/bin/quillon")).toStdString());

    EXPECT_EQ(desktopEntryValue(text, QStringLiteral("Icon")), QStringLiteral("quillon"));
    QImageReader icon(prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/quillon.svg"));
    // Reading at 48×48 shows that the SVG actually renders, not only that the file is present.
    icon.setScaledSize(QSize(48, 48));
    const QImage image = icon.read();
    EXPECT_FALSE(image.isNull()) << icon.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(48, 48));
}

// A plain prefix, and one with characters the Exec key must quote.
INSTANTIATE_TEST_SUITE_P(Prefixes, DesktopEntryTest, ::testing::Values("usr", "my \"apps\" $x `y` 100%"));

} // namespace
} // namespace quillon
