#include "MainWindowFixture.h"

#include "engine/MetadataTestSupport.h"
#include "mainwindow/FilesAdder.h"
#include "mainwindow/ToolbarController.h"
#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "support/RemoveTreeBytes.h"

#include <cstdio>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

// root/
//   a.txt  b.jpg  .hidden.txt
//   sub/ c.txt  .h/ d.txt   deep/ e.txt
//   empty/
class FilesAdderTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/root");
        touch(root, QStringLiteral("a.txt"));
        touch(root, QStringLiteral("b.jpg"));
        touch(root, QStringLiteral(".hidden.txt"));
        touch(root, QStringLiteral("sub/c.txt"));
        touch(root, QStringLiteral("sub/.h/d.txt"));
        touch(root, QStringLiteral("sub/deep/e.txt"));
        mkdir(root, QStringLiteral("empty"));
    }

    void TearDown() override { quillon::testing::removeTreeContentsByBytes(dir.path()); }

    QStringList relative(const FileList &files) const
    {
        QStringList out;
        for (const FilePtr &f : files)
            out.append(QDir(root).relativeFilePath(f->resourceUrlPath()) + (f->isFolder() ? QStringLiteral("/") : QString()));
        return out;
    }

    QStringList expand(FilesAddMode mode, const QStringList &chosen = {QStringLiteral(".")})
    {
        QList<QUrl> urls;
        for (const QString &c : chosen)
            urls.append(QUrl::fromLocalFile(QDir(root).filePath(c)));
        std::optional<FileList> out = FilesAdder(cancel).collect(urls, mode, {});
        EXPECT_TRUE(out.has_value());
        return out ? relative(*out) : QStringList();
    }

    QTemporaryDir dir;
    QString root;
    std::atomic<bool> cancel{false};
};

struct ModeCase {
    FilesAddMode mode;
    QStringList expected;
};

class FilesAdderModes : public FilesAdderTree, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(FilesAdderModes, ExpandsTheChosenFolderInListingOrder)
{
    EXPECT_EQ(expand(GetParam().mode), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, FilesAdderModes,
    ::testing::Values(
        ModeCase{FilesAddMode::FilesInFolders, {"a.txt", "b.jpg"}},
        ModeCase{FilesAddMode::FilesInFoldersRecursive, {"a.txt", "b.jpg", "sub/c.txt", "sub/deep/e.txt"}},
        ModeCase{FilesAddMode::FilesAndFolders, {"a.txt", "b.jpg", "empty/", "sub/"}},
        ModeCase{FilesAddMode::FilesAndFoldersRecursive,
                 {"a.txt", "b.jpg", "empty/", "sub/", "sub/c.txt", "sub/deep/", "sub/deep/e.txt"}},
        ModeCase{FilesAddMode::FoldersOnly, {"empty/", "sub/"}}));

TEST_F(FilesAdderTree, ListsEachLevelAsAFileManagerShowsIt)
{
    // Not in byte order (capitals first, "file10" before "file2"); names
    // that differ only in case keep one order.
    const QStringList shown{"A.txt", "a.txt", "apple.txt", "Banana.txt", "file1.txt", "file2.txt", "file10.txt"};
    QStringList expected;
    for (const char *name : {"file10.txt", "Banana.txt", "file2.txt", "a.txt", "apple.txt", "A.txt", "file1.txt"})
        touch(root, QStringLiteral("names/") + QLatin1String(name));
    for (const QString &name : shown)
        expected.append(QStringLiteral("names/") + name);
    EXPECT_EQ(expand(FilesAddMode::FilesInFolders, {"names"}), expected);
}

TEST_F(FilesAdderTree, ChosenFilesAndEdgeCases)
{
    // A chosen file is added in every mode but 4, a hidden one too.
    EXPECT_EQ(expand(FilesAddMode::FilesInFolders, {"a.txt", ".hidden.txt"}),
              (QStringList{"a.txt", ".hidden.txt"}));
    EXPECT_TRUE(expand(FilesAddMode::FoldersOnly, {"a.txt"}).isEmpty());
    // A folder of subfolders only adds nothing in mode 0, their files in mode 1.
    touch(root, QStringLiteral("nest/inner/f.txt"));
    EXPECT_TRUE(expand(FilesAddMode::FilesInFolders, {"nest"}).isEmpty());
    EXPECT_EQ(expand(FilesAddMode::FilesInFoldersRecursive, {"nest/x/.."}), (QStringList{"nest/inner/f.txt"}));
    EXPECT_TRUE(expand(FilesAddMode::FilesInFolders, {"empty"}).isEmpty());
    // Nothing at the path lists nothing.
    EXPECT_TRUE(expand(FilesAddMode::FilesAndFoldersRecursive, {"gone"}).isEmpty());
    // A file chosen with its own folder is listed twice.
    EXPECT_EQ(expand(FilesAddMode::FilesInFolders, {"a.txt", "."}), (QStringList{"a.txt", "a.txt", "b.jpg"}));
    // A mode above 4 gives nothing.
    EXPECT_FALSE(FilesAdder(cancel).fetchFilesOrFoldersForUrl(QUrl::fromLocalFile(root), FilesAddMode(5)));
}

TEST_F(FilesAdderTree, LeavesOutListedItemsAndReadsMetadata)
{
    std::atomic<bool> cancel{false};
    FilesAdder adder(cancel);
    const QUrl folder = QUrl::fromLocalFile(root);
    std::optional<FileList> first = adder.collect({folder}, FilesAddMode::FilesInFolders, {});
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 2);
    EXPECT_TRUE(first->at(0)->meta().has_value());

    // Again with a trailing slash and a "." part: the same items, all listed.
    const QUrl again = QUrl::fromLocalFile(root + QStringLiteral("/./"));
    std::optional<FileList> second = adder.collect({again, folder}, FilesAddMode::FilesInFolders, FilesAdder::urlKeys(*first));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isEmpty());

    // Fewer items found than listed: left out all the same.
    const QUrl one = QUrl::fromLocalFile(root + QStringLiteral("/a.txt"));
    std::optional<FileList> third = adder.collect({one}, FilesAddMode::FilesInFolders, FilesAdder::urlKeys(*first));
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->isEmpty());
}

TEST_F(FilesAdderTree, ProgressAndCancelDuringMetadata)
{
    std::atomic<bool> cancel{false};
    QList<float> fills;
    bool switched = false;
    FilesAdder::Progress progress;
    progress.switchToAddingFiles = [&] { switched = true; };
    progress.setProgress = [&](float f) { fills.append(f); };
    const QUrl folder = QUrl::fromLocalFile(root);
    ASSERT_TRUE(FilesAdder(cancel).collect({folder}, FilesAddMode::FilesInFoldersRecursive, {}, progress));
    EXPECT_TRUE(switched);
    EXPECT_EQ(fills, (QList<float>{0.0f, 0.25f, 0.5f, 0.75f}));

    // Pressing close while metadata is read gives nothing at all.
    fills.clear();
    progress.setProgress = [&](float f) {
        fills.append(f);
        cancel = true;
    };
    EXPECT_FALSE(FilesAdder(cancel).collect({folder}, FilesAddMode::FilesInFoldersRecursive, {}, progress));
    EXPECT_EQ(fills.size(), 1);
}

TEST_F(FilesAdderTree, SymbolicLinkCycleEndsAndBrokenLinksAreFiles)
{
    // sub/loop -> root: listed as a folder, never descended.
    ASSERT_EQ(::symlink(QFile::encodeName(root).constData(), QFile::encodeName(root + "/sub/loop").constData()), 0);
    ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(root + "/dangling").constData()), 0);
    EXPECT_EQ(expand(FilesAddMode::FilesAndFoldersRecursive),
              (QStringList{"a.txt", "b.jpg", "dangling", "empty/", "sub/", "sub/c.txt", "sub/deep/",
                           "sub/deep/e.txt", "sub/loop/"}));
    EXPECT_EQ(expand(FilesAddMode::FilesInFoldersRecursive),
              (QStringList{"a.txt", "b.jpg", "dangling", "sub/c.txt", "sub/deep/e.txt"}));
}

TEST_F(FilesAdderTree, NamesThatAreNotUtf8OrHoldOddCharacters)
{
    touch(root, QStringLiteral("empty/ünï cødé: x.txt"));
    EXPECT_EQ(expand(FilesAddMode::FilesInFolders, {"empty"}), (QStringList{"empty/ünï cødé: x.txt"}));

    // Raw names: a byte order mark in front, a byte that is not UTF-8, a cut
    // sequence. Each item's path gives back the bytes of its own file.
    const QByteArray folder = QFile::encodeName(root + QStringLiteral("/raw"));
    mkdir(root, QStringLiteral("raw"));
    const QList<QByteArray> names = {"\xEF\xBB\xBF" "bom.txt", "\xFF" "x.txt", "cut\xC3", "\xF0\x9F\x98\x80.txt"};
    for (const QByteArray &name : names) {
        const QByteArray path = folder + '/' + name;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    std::atomic<bool> cancel{false};
    const FileList files = FilesAdder(cancel).getFileObjectsForDirectory(root + QStringLiteral("/raw"), nullptr,
                                                                         false, true, false);
    QStringList paths, expected;
    for (const FilePtr &file : files) {
        paths.append(file->resourceUrlPath());
        EXPECT_EQ(file->resourceLastComponent(), path::lastPathComponent(file->resourceUrlPath()));
    }
    for (const QByteArray &name : names)
        expected.append(fileNameDecode(folder + '/' + name));
    QList<QByteArray> encoded;
    for (const QString &path : paths)
        encoded.append(fileNameEncode(path));
    for (const QByteArray &name : names)
        EXPECT_TRUE(encoded.contains(folder + '/' + name)) << name.toHex().toStdString();
    paths.sort();
    expected.sort();
    EXPECT_EQ(paths, expected);

    // A dropped URL carries the bytes percent-encoded; the file it names is
    // added, and once listed it is not added again.
    const QByteArray twin = folder + "/\xEF\xBF\xBDx.txt";
    const int fd = ::open(twin.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QUrl dropped(QString::fromLatin1("file://" + (folder + "/\xFFx.txt").toPercentEncoding("/")));
    const std::optional<FileList> chosen = FilesAdder(cancel).fetchFilesOrFoldersForUrl(dropped, FilesAddMode::FilesInFolders);
    ASSERT_TRUE(chosen && chosen->size() == 1);
    EXPECT_EQ(fileNameEncode(chosen->first()->resourceUrlPath()), folder + "/\xFFx.txt");
    const std::optional<FileList> again = FilesAdder(cancel).collect({dropped, QUrl::fromLocalFile(fileNameDecode(twin))},
                                                                     FilesAddMode::FilesInFolders, FilesAdder::urlKeys(files), {});
    ASSERT_TRUE(again && again->size() == 1);
    EXPECT_EQ(fileNameEncode(again->first()->resourceUrlPath()), twin);
}

// The open panel, Qt's own dialog, lists no name that is not UTF-8: a
// U+FFFD in the path it gives back is a real one where that name exists.
// Otherwise the path is found again among the folder's entries, and refused
// when two entries show alike.
TEST_F(FilesAdderTree, ChosenPathsShownWithReplacementCharacters)
{
    const QByteArray folder = QFile::encodeName(root);
    for (const QByteArray &name : {QByteArray("caf\xE9"), QByteArray("caf\xE9/r\xE9sum\xE9.txt"),
                                   QByteArray("a\xFF.txt"), QByteArray("a\xEF\xBF\xBD.txt"),
                                   QByteArray("b\xFE.txt"), QByteArray("b\xFF.txt"), QByteArray("plain.txt")}) {
        const QByteArray path = folder + '/' + name;
        const int fd = name == "caf\xE9" ? ::mkdir(path.constData(), 0755)
                                         : ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name.toStdString();
        if (name != "caf\xE9")
            ::close(fd);
    }
    auto shown = [&](const QByteArray &name) { return QFile::decodeName(folder + '/' + name); };
    QStringList refused;
    const QList<QUrl> urls = ToolbarController::urlsForChosenPaths(
        {shown("caf\xE9/r\xE9sum\xE9.txt"), shown("a\xEF\xBF\xBD.txt"), shown("b\xFE.txt"), shown("plain.txt"),
         shown("gone\xFF")}, &refused);
    QList<QByteArray> paths;
    for (const QUrl &url : urls)
        paths.append(fileNameEncode(File(url, false).resourceUrlPath()));
    EXPECT_EQ(paths, (QList<QByteArray>{folder + "/caf\xE9/r\xE9sum\xE9.txt", folder + "/a\xEF\xBF\xBD.txt",
                                        folder + "/plain.txt", fileNameEncode(shown("gone\xFF"))}));
    EXPECT_EQ(refused, QStringList{shown("b\xFE.txt")});

    // Such a folder is listed, and descended into, by its bytes.
    std::atomic<bool> cancel{false};
    QList<QByteArray> listed;
    for (const FilePtr &file : FilesAdder(cancel).getFileObjectsForDirectory(root, nullptr, true, true, true))
        listed.append(fileNameEncode(file->resourceUrlPath()));
    EXPECT_TRUE(listed.contains(folder + "/caf\xE9")) << listed.size();
    EXPECT_TRUE(listed.contains(folder + "/caf\xE9/r\xE9sum\xE9.txt")) << listed.size();
}

// A folder holding a file that makes the media library run without end
// and a normal media file, read with small helper limits.
class FilesAdderHostileMedia : public ::testing::Test
{
protected:
    void SetUp() override
    {
        endless = test::hostileMediaFixture("endless.mp4");
        if (endless.isEmpty())
            GTEST_SKIP() << "hostile media fixtures are absent";
        ASSERT_TRUE(dir.isValid());
        test::useRegisteredDefaults();
        ASSERT_TRUE(QFile::copy(endless, dir.filePath(QStringLiteral("a endless.mp4"))));
        ASSERT_TRUE(QFile::copy(test::mediaFixture("tone.wav"), dir.filePath(QStringLiteral("b tone.wav"))));
    }

    // Collects the folder on another thread; a hang ends the test binary.
    std::optional<FileList> collectGuarded(const std::function<void()> &whileRunning = {})
    {
        std::future<std::optional<FileList>> result = std::async(std::launch::async, [this] {
            return FilesAdder(cancel).collect({QUrl::fromLocalFile(dir.path())}, FilesAddMode::FilesInFolders, {});
        });
        if (whileRunning)
            whileRunning();
        if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            std::fprintf(stderr, "adding a hostile media file did not end\n");
            std::_Exit(1);
        }
        return result.get();
    }

    QString endless;
    QTemporaryDir dir;
    std::atomic<bool> cancel{false};
};

TEST_F(FilesAdderHostileMedia, TheFileLosesItsMediaValuesAndTheAddGoesOn)
{
    const test::ScopedMediaHelperLimits limits(std::chrono::seconds(2), 2);
    const std::optional<FileList> added = collectGuarded();
    ASSERT_TRUE(added);
    ASSERT_EQ(names(*added), (QStringList{"a endless.mp4", "b tone.wav"}));
    const MetaDictionary hostile = added->at(0)->meta().value_or(MetaDictionary{});
    EXPECT_EQ(hostile.value("filename (no ext)"), "a endless");
    EXPECT_FALSE(hostile.contains("Format"));
    EXPECT_FALSE(hostile.contains("Video format"));
    EXPECT_EQ(added->at(1)->meta().value_or(MetaDictionary{}).value("Format"), "Wave");
}

TEST_F(FilesAdderHostileMedia, CancelStopsTheBusyHelperAndAddsNothing)
{
    // Limits beyond the hang guard: only the cancel can end the read.
    const test::ScopedMediaHelperLimits limits(std::chrono::seconds(600), 600);
    const int helpersBefore = MediaInfoHelperPool::shared().runningHelpers();
    const std::optional<FileList> added = collectGuarded([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    EXPECT_FALSE(added);
    EXPECT_EQ(MediaInfoHelperPool::shared().runningHelpers(), helpersBefore);
}

} // namespace
