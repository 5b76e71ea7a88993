/*
 * Exercises KVFileUtil on the data, temporary and outside folders that the DataFoldersTest fixture
 * sets up under a per-test root. The tests cover existence checks and copies by exact name bytes,
 * listing order and filters, and the guarded delete that acts only strictly inside the data and
 * temporary roots. They also cover copies that replace an item through staged placement, reading a
 * folder's version from KVInfo.plist, installing only newer versions, and private scratch folders.
 * Several suites switch filetree or StagedPlacement test hooks and must reset them in TearDown so
 * later tests see the defaults.
 */
#include "platform/FileNameCodec.h"
#include "util/KVBundle.h"
#include "util/FileTree.h"
#include "util/KVFileUtil.h"
#include "util/NoReplaceMove.h"
#include "util/StagedPlacement.h"

#include "LogCapture.h"
#include "support/DataFolders.h"
#include "support/FileBytes.h"
#include "support/FolderOrder.h"
#include "support/RemoveTreeBytes.h"
#include "support/VfatMoves.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace quillon;
using quillon::testing::inFolderOrder;
using quillon::testing::readBytes;
using quillon::testing::readFile;
using quillon::testing::tree;
using quillon::testing::treeBytes;
using quillon::testing::writeBytes;
using quillon::testing::writeFile;
using quillon::testing::writeVersion;

namespace {

using FileUtilTest = quillon::testing::DataFoldersTest;

} // namespace

// A name that is not UTF-8 is looked at by its bytes, never as the valid
// name that shows alike.
TEST_F(FileUtilTest, TellsFilesFromFoldersByTheBytesOfTheirNames)
{
    // The names are made with POSIX calls on raw bytes; KVFileUtil only sees their decoded text
    // and must get back to the same bytes.
    const QByteArray folder = QFile::encodeName(data);
    const int fd = ::open((folder + "/a\xff").constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // A folder whose name is valid UTF-8 that displays alike sits beside the invalid one, so a
    // lookup by shown text would hit the wrong entry.
    ASSERT_EQ(::mkdir((folder + "/d\xef\xbf\xbd").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "/d\xfe").constData(), 0755), 0);
    ::close(::open((folder + "/d\xfe/x").constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    EXPECT_TRUE(KVFileUtil::fileExists(fileNameDecode(folder + "/a\xff")));
    // Only the stray-byte file exists, so its valid twin's name must not match it.
    EXPECT_FALSE(KVFileUtil::fileExists(fileNameDecode(folder + "/a\xef\xbf\xbd")));
    EXPECT_TRUE(KVFileUtil::folderExists(fileNameDecode(folder + "/d\xfe")));
    EXPECT_FALSE(KVFileUtil::fileExists(fileNameDecode(folder + "/d\xfe")));
    // A different invalid byte must not match the existing folder either.
    EXPECT_FALSE(KVFileUtil::folderExists(fileNameDecode(folder + "/d\xfd")));
    // The guarded delete removes that folder and nothing that shows alike.
    EXPECT_TRUE(KVFileUtil::removeDirectoryOrFile(fileNameDecode(folder + "/d\xfe")));
    struct stat st;
    EXPECT_NE(::lstat((folder + "/d\xfe").constData(), &st), 0);
    // The valid twin folder made above survives the delete of the other one.
    EXPECT_EQ(::lstat((folder + "/d\xef\xbf\xbd").constData(), &st), 0);
    ::unlink((folder + "/a\xff").constData());
}

// Names that are not UTF-8 beside the valid names that show alike: each
// copy holds exactly its own source's bytes, a folder's copy holds every
// entry, and nothing else is read or written.
TEST_F(FileUtilTest, CopiesNamesThatAreNotUtf8ByTheirBytes)
{
    // The source lies under the test root, outside the data folder, and its own name ends in an
    // invalid byte.
    const QByteArray src = QFile::encodeName(root.path()) + "/set\xfe";
    const QByteArray dst = QFile::encodeName(data);
    ASSERT_EQ(::mkdir(src.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((src + "/x\xfe").constData(), 0755), 0);
    const QList<QPair<QByteArray, QByteArray>> files = {
        {"a\xff.txt", "stray byte"},
        {"a\xef\xbf\xbd.txt", "valid twin"},
        {"caf\xe9.txt", "latin-1"},
        {"x\xfe/inner\xff", "inside"},
    };
    for (const auto &[name, content] : files)
        writeBytes(src + '/' + name, content);

    // One file, onto a name of the same kind inside the data folder.
    EXPECT_TRUE(KVFileUtil::copyFileOrFolder(fileNameDecode(src + "/a\xff.txt"), fileNameDecode(dst + "/one\xff")));
    EXPECT_EQ(readBytes(dst + "/one\xff"), "stray byte");
    EXPECT_EQ(readBytes(dst + "/one\xef\xbf\xbd"), "<none>");
    // The whole folder, whose own name is not UTF-8 either.
    EXPECT_TRUE(KVFileUtil::copyFileOrFolder(fileNameDecode(src), fileNameDecode(dst + "/copy\xfd")));
    // The expected list holds every entry of the copy, folders included, each spelled by its exact
    // bytes.
    EXPECT_EQ(treeBytes(dst + "/copy\xfd"), (QList<QByteArray>{"a\xef\xbf\xbd.txt", "a\xff.txt", "caf\xe9.txt",
                                                              "x\xfe", "x\xfe/inner\xff"}));
    for (const auto &[name, content] : files)
        EXPECT_EQ(readBytes(dst + "/copy\xfd/" + name), content) << name.toStdString();
    // Replacing it again goes by the same bytes.
    writeBytes(src + "/caf\xe9.txt", "changed");
    // A second copy onto the existing folder replaces it; the changed file shows the new contents
    // arrived.
    EXPECT_TRUE(KVFileUtil::copyFileOrFolder(fileNameDecode(src), fileNameDecode(dst + "/copy\xfd")));
    EXPECT_EQ(readBytes(dst + "/copy\xfd/caf\xe9.txt"), "changed");
    // The data folder holds only the two copies, so replacing left no staging folder or temporary
    // file behind.
    EXPECT_EQ(treeBytes(dst), (QList<QByteArray>{"copy\xfd", "copy\xfd/a\xef\xbf\xbd.txt", "copy\xfd/a\xff.txt",
                                                 "copy\xfd/caf\xe9.txt", "copy\xfd/x\xfe", "copy\xfd/x\xfe/inner\xff",
                                                 "one\xff"}));

    // Text that no bytes spell is refused before anything is read or written:
    // two escapes spelling "é", and a lone surrogate.
    LogCapture log;
    const QString spelled = data + "/caf" + QChar(0xDCC3) + QChar(0xDCA9);
    EXPECT_FALSE(KVFileUtil::copyFileOrFolder(fileNameDecode(src + "/a\xff.txt"), spelled));
    EXPECT_FALSE(KVFileUtil::copyFileOrFolder(root.path() + "/set" + QChar(0xDBFF), data + "/new"));
    EXPECT_FALSE(KVFileUtil::writeDataAtomically(spelled, "data"));
    KVFileUtil::mkdirAtPath(spelled);
    EXPECT_EQ(readBytes(dst + "/caf\xc3\xa9"), "<none>");
    // Still seven entries: none of the four refused calls created anything.
    EXPECT_EQ(treeBytes(dst).size(), 7);
    // Each of the four refused calls logs one line, and the first one names the invalid UTF-8.
    ASSERT_EQ(log.lines().size(), 4);
    EXPECT_TRUE(log.lines().first().contains("not valid UTF-8")) << log.lines().first().toStdString();

    // Written, versioned, listed and emptied by the same bytes; a file
    // rewritten keeps its permissions and leaves nothing beside it.
    ASSERT_EQ(::chmod((dst + "/copy\xfd/a\xff.txt").constData(), 0600), 0);
    // The 0600 mode set just before must survive the atomic rewrite.
    EXPECT_TRUE(KVFileUtil::writeDataAtomically(fileNameDecode(dst + "/copy\xfd/a\xff.txt"), "rewritten"));
    EXPECT_EQ(readBytes(dst + "/copy\xfd/a\xff.txt"), "rewritten");
    struct stat st;
    ASSERT_EQ(::stat((dst + "/copy\xfd/a\xff.txt").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Still five entries, so the rewrite left no temporary file beside the file.
    EXPECT_EQ(treeBytes(dst + "/copy\xfd").size(), 5);
    EXPECT_EQ(readBytes(dst + "/copy\xfd/a\xef\xbf\xbd.txt"), "valid twin");
    writeBytes(dst + "/copy\xfd/x\xfe/KVInfo.plist", quillon::testing::versionPlist(7));
    // The version is read back through the folder's raw-byte name.
    EXPECT_EQ(KVFileUtil::readDirectoryVersion(fileNameDecode(dst + "/copy\xfd/x\xfe")), 7);
    QList<QByteArray> listed;
    for (const QUrl &url : KVFileUtil::getUrlsForDirectory(fileUrlForPath(fileNameDecode(dst + "/copy\xfd")),
                                                           std::nullopt, true, true, true))
        listed.append(fileNameEncode(pathOfFileUrl(url)).mid(dst.size() + 7));
    // The listing follows the folder's own order, so it is sorted before comparing.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (QList<QByteArray>{"a\xef\xbf\xbd.txt", "a\xff.txt", "caf\xe9.txt", "x\xfe",
                                         "x\xfe/KVInfo.plist", "x\xfe/inner\xff"}));
    // Emptying keeps the copy folder itself, leaving only it and the single file copy.
    EXPECT_TRUE(KVFileUtil::emptyDirectory(fileUrlForPath(fileNameDecode(dst + "/copy\xfd"))));
    EXPECT_EQ(treeBytes(dst), (QList<QByteArray>{"copy\xfd", "one\xff"}));
    // Removes everything under the test root by byte names, including the entries whose names
    // aren't UTF-8.
    quillon::testing::removeTreeContentsByBytes(root.path());
}

TEST_F(FileUtilTest, TellsFilesFromFoldersAndCreatesOnlyWhereNothingIs)
{
    writeFile(data + "/file");
    EXPECT_TRUE(KVFileUtil::fileExists(data + "/file"));
    EXPECT_FALSE(KVFileUtil::folderExists(data + "/file"));
    EXPECT_TRUE(KVFileUtil::folderExists(data));
    EXPECT_FALSE(KVFileUtil::fileExists(data));
    EXPECT_FALSE(KVFileUtil::fileExists(data + "/none"));
    EXPECT_FALSE(KVFileUtil::folderExists(data + "/none"));

    // mkdirAtPath over an existing file leaves the file and its contents alone; writeFile's
    // default contents are "x".
    KVFileUtil::mkdirAtPath(data + "/file");
    EXPECT_TRUE(KVFileUtil::fileExists(data + "/file"));
    EXPECT_EQ(readFile(data + "/file"), "x");

    // Missing parent folders are made along the way.
    KVFileUtil::mkdirAtPath(data + "/a/b/c");
    EXPECT_TRUE(KVFileUtil::folderExists(data + "/a/b/c"));
}

TEST_F(FileUtilTest, DataFolderIsNamedByTheExecutableAndMadeOnDemand)
{
    // Clearing the override sends the data folder back to the generic data location, which the
    // test mode set in main keeps apart from the user's.
    KVFileUtil::setDataDirectoryForTesting({});
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/"
                             + KVBundle::executableName();
    EXPECT_EQ(KVBundle::executableName(), "Quillon");
    EXPECT_EQ(KVFileUtil::applicationSupportDirectory(), expected);
    EXPECT_EQ(KVFileUtil::documentsDir(), expected);
    // Asking for the folder created it.
    EXPECT_TRUE(KVFileUtil::folderExists(expected));
    EXPECT_EQ(KVFileUtil::docPathForResource("Profiles/RegEx/User"), expected + "/Profiles/RegEx/User");
    // docPathForResource only builds the path; it creates nothing.
    EXPECT_FALSE(QFileInfo::exists(expected + "/Profiles/RegEx/User"));
}

TEST_F(FileUtilTest, ListsOneLevelWithExactExtensions)
{
    const QString presets = data + "/Presets";
    writeFile(presets + "/b.qup");
    writeFile(presets + "/a.qup");
    writeFile(presets + "/C.QUP");
    writeFile(presets + "/.hidden.qup");
    writeFile(presets + "/notes.txt");
    writeFile(presets + "/sub/inner.qup");
    writeFile(presets + "/app.bundle/Contents/deep.qup");
    writeFile(outside + "/far.qup");
    // zlink points outside the folder; it must be listed as an entry but never entered.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(presets + "/zlink").constData()), 0);

    auto names = [&](const QList<QUrl> &urls) {
        QStringList out;
        for (const QUrl &u : urls)
            out << u.toLocalFile().mid(presets.size() + 1);
        return out;
    };
    // Each level in the folder's own order, a folder's entry before its contents.
    auto walked = [&](const QStringList &paths) { return inFolderOrder(presets, paths); };
    const QUrl folder = QUrl::fromLocalFile(presets);
    // The three flags after the extensions turn on folders, files and descent, as the four calls
    // show. Here only top-level files whose extension is exactly qup are listed, so C.QUP and the
    // hidden file are left out.
    EXPECT_EQ(names(KVFileUtil::getUrlsForDirectory(folder, QStringList{"qup"}, false, true, false)),
              walked({"a.qup", "b.qup"}));
    // A repeated extension changes nothing, and each folder comes before its contents.
    EXPECT_EQ(names(KVFileUtil::getUrlsForDirectory(folder, QStringList{"qup", "qup"}, true, true, true)),
              walked({"a.qup", "app.bundle", "app.bundle/Contents", "app.bundle/Contents/deep.qup", "b.qup", "sub",
                      "sub/inner.qup"}));
    // A link is listed as a file and never entered.
    EXPECT_EQ(names(KVFileUtil::getUrlsForDirectory(folder, std::nullopt, false, true, true)),
              walked({"C.QUP", "a.qup", "app.bundle/Contents/deep.qup", "b.qup", "notes.txt", "sub/inner.qup",
                      "zlink"}));
    // Folders only, top level only.
    EXPECT_EQ(names(KVFileUtil::getUrlsForDirectory(folder, std::nullopt, true, false, false)),
              walked({"app.bundle", "sub"}));
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(KVFileUtil::getUrlsForDirectory(QUrl::fromLocalFile(data + "/missing"), std::nullopt, true, true, true).isEmpty());
}

TEST_F(FileUtilTest, ListsInTheOrderTheFolderHandsOut)
{
    // Enough names, made out of name order, that a sorted listing cannot pass
    // for the folder's own order on any common file system.
    const QString presets = data + "/Presets";
    QStringList made;
    // (i * 7) % 24 visits every number from 0 to 23 once, because 7 and 24 share no factor, so
    // files are made in the order 00, 07, 14, 21, 04 and so on, never in name order.
    for (int i = 0; i < 24; ++i)
        made << QStringLiteral("p%1.qup").arg((i * 7) % 24, 2, 10, QLatin1Char('0'));
    for (const QString &name : made)
        writeFile(presets + "/" + name);

    QStringList listed;
    for (const QUrl &url : KVFileUtil::getUrlsForDirectory(QUrl::fromLocalFile(presets), QStringList{"qup"}, false,
                                                           true, false))
        listed << url.fileName();
    // inFolderOrder gives the names in the order the folder itself hands them out, so a sorted
    // listing would fail.
    EXPECT_EQ(listed, inFolderOrder(presets, made));
}

struct DeleteCase
{
    const char *name;
    const char *target;  // relative to the test root
    // Whether removeDirectoryOrFile must succeed for this target.
    bool deleted;
};

// The second value makes the walk down from the root go one component at a
// time, as on kernels without openat2.
class GuardedDeleteTest : public FileUtilTest, public ::testing::WithParamInterface<std::tuple<DeleteCase, bool>>
{
protected:
    void SetUp() override
    {
        FileUtilTest::SetUp();
        // The walk mode is chosen before the test body, so both walks face the same cases.
        filetree::setPerComponentWalkForTesting(std::get<1>(GetParam()));
    }
    void TearDown() override
    {
        filetree::setPerComponentWalkForTesting(false);
        FileUtilTest::TearDown();
    }
};

TEST_P(GuardedDeleteTest, DeletesOnlyStrictlyInsideTheRoots)
{
    writeFile(data + "/file");
    // Hidden entries inside a folder must go along with it.
    writeFile(data + "/folder/.hidden");
    writeFile(data + "/folder/sub/deep");
    writeFile(temp + "/scratch/file");
    // data2 shares its leading text with data, so a check by string prefix would let it through.
    writeFile(root.path() + "/data2/victim");
    writeFile(outside + "/victim");
    // A link from inside to outside: the link itself may go, what it points to stays.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(data + "/link").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(data + "/folder/link").constData()), 0);
    // alias is a relative link to folder inside data; paths through it are refused even though
    // they stay inside.
    ASSERT_EQ(::symlink("folder", QFile::encodeName(data + "/alias").constData()), 0);

    const DeleteCase &c = std::get<0>(GetParam());
    // Relative targets are taken from the test root, so "data/file" means the data folder's file.
    const QString target = QString::fromUtf8(c.target).startsWith('/') ? QString::fromUtf8(c.target)
                                                                        : root.path() + "/" + c.target;
    // Remembered so a refused case can show the target was left as it was, whether or not it
    // existed.
    const bool existed = QFileInfo::exists(target);
    LogCapture log;
    EXPECT_EQ(KVFileUtil::removeDirectoryOrFile(QUrl::fromLocalFile(target)), c.deleted);
    if (c.deleted) {
        // For linkToOutside only the link goes; the outside victim is checked below.
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(target));
    } else {
        EXPECT_EQ(QFileInfo::exists(target), existed);
        // A refused delete logs exactly one error line naming the target as a file URL.
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().first().startsWith("ERROR: remove check failed: file://")) << log.lines().first().toStdString();
    }
    // Nothing outside the roots is ever touched, and the roots stay.
    EXPECT_EQ(readFile(outside + "/victim"), "x");
    EXPECT_EQ(readFile(root.path() + "/data2/victim"), "x");
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_TRUE(QFileInfo(temp).isDir());
}

// dataRootTrailingDot and climbsOut show that dot components don't get past the check, and
// throughLinkToInside shows that a link on the way is refused even when it stays inside.
INSTANTIATE_TEST_SUITE_P(Cases, GuardedDeleteTest, ::testing::Combine(::testing::Values(
    DeleteCase{"file", "data/file", true},
    DeleteCase{"folderWithHiddenContents", "data/folder", true},
    DeleteCase{"scratch", "tmp/scratch", true},
    DeleteCase{"linkToOutside", "data/link", true},
    DeleteCase{"dataRoot", "data", false},
    DeleteCase{"dataRootTrailingDot", "data/.", false},
    DeleteCase{"tempRoot", "tmp", false},
    DeleteCase{"siblingWithSamePrefix", "data2/victim", false},
    DeleteCase{"climbsOut", "data/folder/../../outside/victim", false},
    DeleteCase{"throughLinkedParent", "data/link/victim", false},
    DeleteCase{"outside", "outside/victim", false},
    DeleteCase{"throughLinkToInside", "data/alias/sub/deep", false},
    DeleteCase{"filesystemRoot", "/", false}), ::testing::Bool()),
    [](const ::testing::TestParamInfo<GuardedDeleteTest::ParamType> &info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_perComponent" : "_openat2");
    });

TEST_F(FileUtilTest, DeleteWalkNeverFollowsLinks)
{
    writeFile(outside + "/victim");
    writeFile(data + "/folder/file");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(data + "/folder/link").constData()), 0);
    // The folder holds a link to outside; the delete removes the link itself and leaves
    // outside/victim.
    EXPECT_TRUE(KVFileUtil::removeDirectoryOrFile(data + "/folder"));
    EXPECT_FALSE(QFileInfo::exists(data + "/folder"));
    EXPECT_EQ(readFile(outside + "/victim"), "x");
}

TEST_F(FileUtilTest, DeleteOfAMissingItemFailsWithItsReason)
{
    LogCapture log;
    // A missing item fails and logs the empty-folder error with the system's message after ", msg:
    // ".
    EXPECT_FALSE(KVFileUtil::removeDirectoryOrFile(data + "/missing"));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith("ERROR: Unable to empty folder: file://")) << log.lines().first().toStdString();
    EXPECT_TRUE(log.lines().first().contains(", msg: "));
}

TEST_F(FileUtilTest, EmptiesAFolderButKeepsIt)
{
    writeFile(data + "/Common/.hidden");
    writeFile(data + "/Common/a/b/c");
    writeFile(data + "/Common/top");
    // Hidden files and nested folders all go, while the folder itself stays.
    EXPECT_TRUE(KVFileUtil::emptyDirectory(QUrl::fromLocalFile(data + "/Common")));
    EXPECT_TRUE(KVFileUtil::folderExists(data + "/Common"));
    EXPECT_TRUE(tree(data + "/Common").isEmpty());

    writeFile(outside + "/victim");
    LogCapture log;
    // The outside folder lies beyond the roots, so emptying it is refused and its file stays.
    EXPECT_FALSE(KVFileUtil::emptyDirectory(QUrl::fromLocalFile(outside)));
    EXPECT_EQ(readFile(outside + "/victim"), "x");
}

TEST_F(FileUtilTest, CopyReplacesOnlyWhereDeletingIsAllowed)
{
    writeFile(root.path() + "/src.txt", "new");
    writeFile(data + "/dst.txt", "old");
    // Replacing an existing file inside data succeeds, and the tree check below shows the staging
    // is gone.
    EXPECT_TRUE(KVFileUtil::copyFileOrFolder(root.path() + "/src.txt", data + "/dst.txt"));
    EXPECT_EQ(readFile(data + "/dst.txt"), "new");
    EXPECT_EQ(tree(data), QStringList{"dst.txt"}); // no staging left behind

    writeFile(outside + "/dst.txt", "old");
    LogCapture log;
    // Replacing an existing file outside the roots would need the delete the guard refuses, so the
    // copy fails with one log line and the old file stays.
    EXPECT_FALSE(KVFileUtil::copyFileOrFolder(root.path() + "/src.txt", outside + "/dst.txt"));
    EXPECT_EQ(readFile(outside + "/dst.txt"), "old");
    EXPECT_EQ(tree(outside), QStringList{"dst.txt"});
    EXPECT_EQ(log.lines().size(), 1);

    // A new name outside the roots is a plain copy.
    EXPECT_TRUE(KVFileUtil::copyFileOrFolder(root.path() + "/src.txt", outside + "/fresh.txt"));
    EXPECT_EQ(readFile(outside + "/fresh.txt"), "new");

    // A name at the file system's length limit still has room beside it.
    const QString longName = data + "/" + QString(250, 'n') + ".txt";
    writeFile(longName, "old");
    EXPECT_TRUE(KVFileUtil::copyFileOrFolder(root.path() + "/src.txt", longName));
    EXPECT_EQ(readFile(longName), "new");
    ASSERT_TRUE(QFile::remove(longName));

    // A missing source fails and leaves the destination's earlier contents.
    EXPECT_FALSE(KVFileUtil::copyFileOrFolder(root.path() + "/missing", data + "/dst.txt"));
    EXPECT_EQ(readFile(data + "/dst.txt"), "new");
    // A destination whose parent folders don't exist is not created.
    EXPECT_FALSE(KVFileUtil::copyFileOrFolder(root.path() + "/src.txt", data + "/no/such/folder/x"));
}

TEST_F(FileUtilTest, CopiesFolderTreesWithLinksAsLinks)
{
    const QString src = root.path() + "/src";
    writeFile(src + "/a/b.txt", "b");
    writeFile(src + "/.hidden", "h");
    // A relative link to a file inside the source; the copy must recreate it as a link, not as the
    // file's contents.
    ASSERT_EQ(::symlink("a/b.txt", QFile::encodeName(src + "/rel").constData()), 0);
    // The stale file in dst disappears because the copy replaces the whole folder.
    writeFile(data + "/dst/stale", "s");

    EXPECT_TRUE(KVFileUtil::copyFileOrFolder(src, data + "/dst"));
    EXPECT_EQ(tree(data + "/dst"), QStringList({".hidden", "a", "a/b.txt", "rel"}));
    EXPECT_TRUE(QFileInfo(data + "/dst/rel").isSymLink());
    EXPECT_EQ(readFile(data + "/dst/rel"), "b");
    // Nothing but the new copy is left in data, so no staging remains.
    EXPECT_EQ(tree(data), QStringList({"dst", "dst/.hidden", "dst/a", "dst/a/b.txt", "dst/rel"}));

    // Never into its own tree.
    EXPECT_FALSE(KVFileUtil::copyFileOrFolder(data + "/dst", data + "/dst/a/copy"));
    EXPECT_FALSE(QFileInfo::exists(data + "/dst/a/copy"));
}

namespace {

// Set by the test and read by answerModeError, the mode hook installed through
// setModeCallForTesting; the counter proves the hook was reached.
std::atomic<int> modeError{0};
std::atomic<int> modeCalls{0};

// Ignores its arguments and answers the chosen errno, so every mode change during the copy fails
// the same way.
int answerModeError(int, mode_t)
{
    ++modeCalls;
    return modeError;
}

struct ModeCase
{
    const char *name;
    int error;
    bool copied;
};

// What setting the mode of a new copy may answer: a file system that keeps
// no permissions, or a real failure.
constexpr ModeCase kModeCases[] = {
    {"notImplemented", ENOSYS, true},
    {"notSupported", EOPNOTSUPP, true},
    {"notPermitted", EPERM, true},
    {"ioError", EIO, false},
    {"noSpace", ENOSPC, false},
};

class ModeFailureTest : public FileUtilTest, public ::testing::WithParamInterface<ModeCase>
{
protected:
    void TearDown() override
    {
        // Clearing the hook restores the real mode call for later tests.
        filetree::setModeCallForTesting(nullptr);
        FileUtilTest::TearDown();
    }
};

} // namespace

TEST_P(ModeFailureTest, CopiesGoOnWhereTheFileSystemKeepsNoModes)
{
    const ModeCase &c = GetParam();
    writeFile(root.path() + "/set/a.qur", "a");
    writeFile(root.path() + "/set/sub/b.qur", "b");
    writeFile(root.path() + "/one.qup", "one");
    // The installed set inside data must survive a failed copy.
    writeFile(data + "/set/old.qur", "old");
    modeError = c.error;
    modeCalls = 0;
    filetree::setModeCallForTesting(answerModeError);

    EXPECT_EQ(KVFileUtil::copyFileOrFolder(root.path() + "/set", data + "/set"), c.copied);
    EXPECT_EQ(KVFileUtil::copyFileOrFolder(root.path() + "/one.qup", data + "/one.qup"), c.copied);
    // Above zero shows the copies really went through the hook.
    EXPECT_GT(modeCalls, 0);
    if (c.copied) {
        EXPECT_EQ(tree(data), QStringList({"one.qup", "set", "set/a.qur", "set/sub", "set/sub/b.qur"}));
        EXPECT_EQ(readFile(data + "/set/sub/b.qur"), "b");
        EXPECT_EQ(readFile(data + "/one.qup"), "one");
    } else {
        // The installed copy stays, and nothing half-made is left.
        EXPECT_EQ(tree(data), QStringList({"set", "set/old.qur"}));
        EXPECT_EQ(readFile(data + "/set/old.qur"), "old");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ModeFailureTest, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase> &info) {
                             return std::string(info.param.name);
                         });

struct VersionCase
{
    const char *name;
    QByteArray plist; // empty: no file
    std::optional<qint64> version;
};

class DirectoryVersionTest : public FileUtilTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(DirectoryVersionTest, ReadsIntegerVersionsOnly)
{
    const VersionCase &c = GetParam();
    // An empty plist in the row means the folder exists with no KVInfo.plist.
    if (!c.plist.isEmpty())
        writeFile(data + "/set/KVInfo.plist", c.plist);
    else
        QDir().mkpath(data + "/set");
    EXPECT_EQ(KVFileUtil::readDirectoryVersion(data + "/set"), c.version);
}

namespace {

// Builds a binary-format plist with libplist so both formats are read; the bytes are copied into
// the QByteArray before libplist's buffer is freed.
QByteArray binaryPlist(qint64 version)
{
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "directoryVersion", plist_new_uint(uint64_t(version)));
    char *bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &bytes, &length);
    QByteArray out(bytes, length);
    plist_to_bin_free(bytes);
    plist_free(dict);
    return out;
}

QByteArray xmlPlist(const char *body)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">") + body + "</plist>\n";
}

} // namespace

// Only an integer under directoryVersion in a top-level dictionary counts. A string holding 7, an
// array or unreadable bytes give no version, while a negative integer is kept.
INSTANTIATE_TEST_SUITE_P(Cases, DirectoryVersionTest, ::testing::Values(
    VersionCase{"xml", xmlPlist("<dict><key>directoryVersion</key><integer>7</integer></dict>"), 7},
    VersionCase{"binary", binaryPlist(12), 12},
    VersionCase{"negative", xmlPlist("<dict><key>directoryVersion</key><integer>-1</integer></dict>"), -1},
    VersionCase{"missingKey", xmlPlist("<dict><key>other</key><integer>7</integer></dict>"), std::nullopt},
    VersionCase{"notADictionary", xmlPlist("<array><integer>7</integer></array>"), std::nullopt},
    VersionCase{"textVersion", xmlPlist("<dict><key>directoryVersion</key><string>7</string></dict>"), std::nullopt},
    VersionCase{"garbage", QByteArray("\x01\x02garbage", 9), std::nullopt},
    VersionCase{"noFile", QByteArray(), std::nullopt}),
    [](const ::testing::TestParamInfo<VersionCase> &info) { return std::string(info.param.name); });

struct SyncCase
{
    const char *name;
    int source;      // -1: no KVInfo.plist
    int destination; // -1: no KVInfo.plist, -2: no destination folder
    // Whether the source set must replace the destination.
    bool installed;
};

class SyncTest : public FileUtilTest, public ::testing::WithParamInterface<SyncCase>
{
};

TEST_P(SyncTest, InstallsOnlyNewerVersions)
{
    const SyncCase &c = GetParam();
    const QString src = root.path() + "/shipped";
    const QString dst = data + "/Profiles/RegEx/Common";
    writeFile(src + "/Shipped.qur", "shipped");
    writeFile(src + "/Folder/Inner.qur", "inner");
    if (c.source >= 0)
        writeVersion(src, c.source);
    // -2 leaves the destination folder out entirely.
    if (c.destination != -2) {
        writeFile(dst + "/Installed.qur", "installed");
        if (c.destination >= 0)
            writeVersion(dst, c.destination);
    }
    // Snapshot used to show that a declined sync touched nothing.
    const QStringList before = tree(dst);

    EXPECT_EQ(KVFileUtil::syncSourceFolderIfNeeded(src, dst), c.installed);
    if (c.installed) {
        // After installing, the destination mirrors the source tree, version file included, and
        // the old Installed.qur is gone.
        EXPECT_EQ(tree(dst), tree(src));
        EXPECT_EQ(readFile(dst + "/Folder/Inner.qur"), "inner");
        EXPECT_EQ(KVFileUtil::readDirectoryVersion(dst), KVFileUtil::readDirectoryVersion(src));
    } else {
        EXPECT_EQ(tree(dst), before);
    }
    // RegEx holds only Common and its contents, so no staging or backup folder is left beside it.
    EXPECT_EQ(tree(data + "/Profiles/RegEx"), QStringList{"Common"} + [&] {
        QStringList inner;
        for (const QString &e : tree(dst))
            inner << "Common/" + e;
        return inner;
    }());
}

// A newer source replaces, while a source of the same or an older version does not. A destination
// without a version takes any versioned source, and with no version on either side the source
// installs. An unversioned source never replaces a destination that has a version, even 0.
INSTANTIATE_TEST_SUITE_P(Matrix, SyncTest, ::testing::Values(
    SyncCase{"newer", 2, 1, true},
    SyncCase{"same", 2, 2, false},
    SyncCase{"older", 2, 3, false},
    SyncCase{"destinationWithoutVersion", 2, -1, true},
    SyncCase{"neitherHasAVersion", -1, -1, true},
    SyncCase{"sourceWithoutVersionOverZero", -1, 0, false},
    SyncCase{"sourceWithoutVersionOverOne", -1, 1, false},
    SyncCase{"noDestination", 2, -2, true}),
    [](const ::testing::TestParamInfo<SyncCase> &info) { return std::string(info.param.name); });

TEST_F(FileUtilTest, FailedSyncKeepsTheInstalledSet)
{
    const QString dst = data + "/Common";
    writeFile(dst + "/Installed.qur", "installed");
    writeVersion(dst, 1);
    // The source is gone: nothing can be copied, so nothing is replaced.
    EXPECT_FALSE(KVFileUtil::syncSourceFolderIfNeeded(root.path() + "/missing", dst));
    EXPECT_EQ(readFile(dst + "/Installed.qur"), "installed");
    EXPECT_EQ(KVFileUtil::readDirectoryVersion(dst), 1);
}

TEST_F(FileUtilTest, ScratchFoldersArePrivateAndDistinct)
{
    // Two calls must give two different folders in the same per-product folder.
    const QUrl first = KVFileUtil::createTempFolder();
    const QUrl second = KVFileUtil::createTempFolder();
    ASSERT_TRUE(first.isLocalFile());
    ASSERT_TRUE(second.isLocalFile());
    EXPECT_NE(first, second);
    const QFileInfo a(first.toLocalFile()), b(second.toLocalFile());
    EXPECT_TRUE(a.isDir());
    EXPECT_TRUE(b.isDir());
    EXPECT_EQ(a.absolutePath(), temp + "/" + KVBundle::productId());
    EXPECT_EQ(b.absolutePath(), a.absolutePath());
    // Each folder name is 16 letters or digits.
    EXPECT_EQ(a.fileName().size(), 16);
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]{16}$").match(a.fileName()).hasMatch());
    // The temporary root, the per-product folder and the new folder itself must each be mode 0700.
    for (const QString &p : {temp, a.absolutePath(), a.filePath()}) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p.toStdString();
    }
    // The scratch folder lies inside the temporary root, so the guarded delete removes it.
    EXPECT_TRUE(KVFileUtil::removeDirectoryOrFile(first));
    EXPECT_FALSE(QFileInfo::exists(first.toLocalFile()));
}

TEST_F(FileUtilTest, RefusesATemporaryFolderThatIsNotPrivate)
{
    // A link planted where the private folder belongs.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(temp).constData()), 0);
    LogCapture log;
    // createTempFolder answers an empty URL and writes nothing into the folder the link points to.
    EXPECT_TRUE(KVFileUtil::createTempFolder().isEmpty());
    EXPECT_TRUE(tree(outside).isEmpty());
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().first().startsWith("ERROR: "));

    // An own folder open to others is closed again.
    const QString loose = root.path() + "/loose";
    QDir().mkpath(loose);
    ::chmod(QFile::encodeName(loose).constData(), 0777);
    // A folder of one's own at 0777 is narrowed to 0700 and accepted.
    EXPECT_TRUE(KVFileUtil::ensurePrivateFolder(loose));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(loose).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    writeFile(root.path() + "/plainfile");
    // A plain file is refused.
    EXPECT_FALSE(KVFileUtil::ensurePrivateFolder(root.path() + "/plainfile"));
}

TEST(FileUtilDefaults, TemporaryFolderIsPerUser)
{
    // Per user: the system temp path plus "quillon-" and the effective user id, e.g.
    // /tmp/quillon-1000 for a temp path of /tmp and euid 1000.
    EXPECT_EQ(KVFileUtil::tempDir(), QDir::tempPath() + "/quillon-" + QString::number(::geteuid()));
}

TEST_F(FileUtilTest, InstallsFromTheApplicationResources)
{
    // A folder Qt Gui itself keeps among its resources stands in for a shipped set.
    const QString shipped = ":/qt-project.org/gui/painting/shaders";
    ASSERT_TRUE(QFileInfo(shipped).isDir());
    const QString dst = data + "/Profiles/RegEx/Common";
    // Both rounds must succeed with the same files, so a second sync over the first install works
    // too.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(KVFileUtil::syncSourceFolderIfNeeded(shipped, dst));
        const QStringList names = QDir(shipped).entryList(QDir::Files);
        ASSERT_FALSE(names.isEmpty());
        EXPECT_EQ(tree(dst), names);
        for (const QString &name : names) {
            EXPECT_EQ(readFile(dst + "/" + name), readFile(shipped + "/" + name));
            // Resource files are read-only, yet the installed copies must be writable by their
            // owner.
            EXPECT_TRUE(QFileInfo(dst + "/" + name).permissions() & QFileDevice::WriteOwner);
        }
    }
    EXPECT_TRUE(KVFileUtil::removeDirectoryOrFile(dst));
}

class SwappedParentTest : public FileUtilTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        FileUtilTest::SetUp();
        filetree::setPerComponentWalkForTesting(GetParam());
    }
    void TearDown() override
    {
        filetree::setPerComponentWalkForTesting(false);
        FileUtilTest::TearDown();
    }
};

TEST_P(SwappedParentTest, DeleteNeverReachesOutside)
{
    // "p" flips between a real folder and a link to the outside folder while
    // items inside "p" are deleted; the outside item must survive every try.
    QDir().mkpath(data + "/p");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(data + "/q").constData()), 0);
    // Descriptors to both real folders let the test create and check victims directly, whatever p
    // names at that moment.
    const int realFd = ::open(QFile::encodeName(data + "/p").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int outsideFd = ::open(QFile::encodeName(outside).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(realFd, 0);
    ASSERT_GE(outsideFd, 0);
    const QByteArray p = QFile::encodeName(data + "/p"), q = QFile::encodeName(data + "/q");

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop) {
            // RENAME_EXCHANGE swaps p and q in one step, so p always names either the real folder
            // or the link to outside.
            if (::renameat2(AT_FDCWD, p.constData(), AT_FDCWD, q.constData(), RENAME_EXCHANGE) != 0) {
                // No atomic exchange on this file system: three renames do the same.
                const QByteArray t = p + ".t";
                ::rename(p.constData(), t.constData());
                ::rename(q.constData(), p.constData());
                ::rename(t.constData(), q.constData());
            }
        }
    });
    const auto touch = [](int dirFd) {
        const int fd = ::openat(dirFd, "victim", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    };
    touch(outsideFd);
    LogCapture log;
    int reachedOutside = 0;
    // Up to 2000 tries; reachedOutside records the first try that lost the outside victim, and
    // that ends the loop.
    for (int attempt = 0; attempt < 2000 && !reachedOutside; ++attempt) {
        // The victim is recreated in the real folder on each try, so every delete has a legitimate
        // target.
        touch(realFd);
        KVFileUtil::removeDirectoryOrFile(data + "/p/victim");
        struct stat st;
        // AT_SYMLINK_NOFOLLOW checks the victim entry itself.
        if (::fstatat(outsideFd, "victim", &st, AT_SYMLINK_NOFOLLOW) != 0)
            reachedOutside = attempt + 1;
    }
    stop = true;
    swapper.join();
    ::close(realFd);
    ::close(outsideFd);
    EXPECT_EQ(reachedOutside, 0) << "deleted outside the roots at try " << reachedOutside;
}

INSTANTIATE_TEST_SUITE_P(Walks, SwappedParentTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "perComponent" : "openat2");
                         });

TEST_F(FileUtilTest, DeletesATreeDeeperThanTheOpenFileLimit)
{
    // 200 levels against 16 descriptors: a walk holding one descriptor open per level would run
    // out long before the bottom.
    constexpr int kDepth = 200;
    constexpr rlim_t kOpenFiles = 16;
    QString deepest = data + "/deep";
    for (int level = 0; level < kDepth; ++level) {
        deepest += "/d";
        // A file at every tenth level, levels 0, 10 and so on up to 190, so some folders have
        // contents.
        if (level % 10 == 0)
            writeFile(deepest + "/file");
    }
    ASSERT_TRUE(QDir().mkpath(deepest));

    // The lowered limit lives in a child process only.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close_range(3, ~0U, 0);
        // The limit is applied after closing every descriptor from 3 up, so the delete starts with
        // only the standard three open.
        const rlimit limit{kOpenFiles, kOpenFiles};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::_exit(2);
        ::_exit(KVFileUtil::removeDirectoryOrFile(data + "/deep") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit status 0 means deleted, 1 a failed delete and 2 a limit that couldn't be set.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(QFileInfo::exists(data + "/deep"));
}

namespace {

// What the hook does between moving the old item aside and putting the copy in place.
enum class Between { Nothing, FolderAppears, CopyVanishes };

struct StagedCase
{
    const char *name;
    bool oldIsFolder;
    Between between;
};

constexpr StagedCase kStaged[] = {
    {"file", false, Between::Nothing},
    {"folder", true, Between::Nothing},
    {"fileThenFolderAppears", false, Between::FolderAppears},
    {"folderThenFolderAppears", true, Between::FolderAppears},
    {"fileThenCopyVanishes", false, Between::CopyVanishes},
    {"folderThenCopyVanishes", true, Between::CopyVanishes},
};

class StagedCopyTest : public FileUtilTest, public ::testing::WithParamInterface<StagedCase>
{
protected:
    void TearDown() override
    {
        StagedPlacement::setHooksForTesting(nullptr);
        FileUtilTest::TearDown();
    }
    QStringList stagingFolders() const
    {
        // Staging folders are hidden siblings named after the target, here .dst.copy- followed by
        // a suffix.
        return QDir(data).entryList({".dst.copy-*"}, QDir::Dirs | QDir::Hidden);
    }
};

} // namespace

// A file system without an atomic exchange moves the old item aside before
// the copy goes in; another process may act in between.
TEST_P(StagedCopyTest, WithoutExchangeTheOldItemIsNeverLost)
{
    const StagedCase &c = GetParam();
    writeFile(root.path() + "/src", "new");
    const QString target = data + "/dst";
    if (c.oldIsFolder)
        writeFile(target + "/inner", "old");
    else
        writeFile(target, "old");

    StagedPlacementHooks hooks;
    // Forces the path used where the file system has no atomic exchange.
    hooks.withoutExchange = true;
    // Runs once the old item sits in staging: another folder takes the target name, or the staged
    // copy's file "new" is deleted.
    hooks.afterOldMovedAside = [&] {
        if (c.between == Between::FolderAppears) {
            QDir().mkdir(target);
        } else if (c.between == Between::CopyVanishes) {
            for (const QString &staging : stagingFolders())
                QFile::remove(data + "/" + staging + "/new");
        }
    };
    StagedPlacement::setHooksForTesting(&hooks);
    LogCapture log;
    const bool copied = KVFileUtil::copyFileOrFolder(root.path() + "/src", target);
    // Appended to find the old contents: the inner file for a folder, nothing for a file.
    const QString oldContent = c.oldIsFolder ? "/inner" : "";

    switch (c.between) {
    case Between::Nothing:
        EXPECT_TRUE(copied);
        EXPECT_EQ(readFile(target), "new");
        EXPECT_TRUE(stagingFolders().isEmpty());
        EXPECT_TRUE(log.lines().isEmpty());
        break;
    case Between::CopyVanishes:
        // The old item goes back; the staging folder is then of no use.
        EXPECT_FALSE(copied);
        EXPECT_EQ(readFile(target + oldContent), "old");
        EXPECT_TRUE(stagingFolders().isEmpty());
        break;
    case Between::FolderAppears: {
        // The other process's folder stays, and the old item is kept where the log says.
        EXPECT_FALSE(copied);
        EXPECT_TRUE(QFileInfo(target).isDir());
        EXPECT_TRUE(QDir(target).isEmpty());
        const QStringList staging = stagingFolders();
        ASSERT_EQ(staging.size(), 1);
        // The old item sits at "old" inside the one staging folder left, and the log line gives
        // its file URL.
        const QString kept = data + "/" + staging.first() + "/old";
        EXPECT_EQ(readFile(kept + oldContent), "old");
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().first().startsWith("ERROR: ")) << log.lines().first().toStdString();
        EXPECT_TRUE(log.lines().first().contains(QUrl::fromLocalFile(kept).toString()))
            << log.lines().first().toStdString();
        break;
    }
    }
    // No case writes anything outside the roots.
    EXPECT_TRUE(tree(outside).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, StagedCopyTest, ::testing::ValuesIn(kStaged),
                         [](const ::testing::TestParamInfo<StagedCase> &info) {
                             return std::string(info.param.name);
                         });

// On a FUSE vfat mount no folder can be moved safely: a folder copy fails
// and leaves the installed folder whole, while files are still replaced.
TEST_F(FileUtilTest, WhereFoldersCannotBeMovedSafelyTheInstalledFolderStaysWhole)
{
    writeFile(root.path() + "/set/new.qur", "new");
    writeFile(root.path() + "/one.qup", "new");
    writeFile(data + "/set/old.qur", "old");
    writeFile(data + "/one.qup", "old");
    // These calls refuse hard links and renames onto folders, and they empty a folder they rename,
    // so a folder can't be moved aside without loss.
    const NoReplaceMoveCalls calls = quillon::testing::vfatMoveCalls();
    StagedPlacementHooks hooks;
    hooks.withoutExchange = true;
    hooks.moveCalls = &calls;
    StagedPlacement::setHooksForTesting(&hooks);
    const bool folderCopied = KVFileUtil::copyFileOrFolder(root.path() + "/set", data + "/set");
    const bool fileCopied = KVFileUtil::copyFileOrFolder(root.path() + "/one.qup", data + "/one.qup");
    // The hooks are cleared before checking so later tests use the real moves.
    StagedPlacement::setHooksForTesting(nullptr);

    EXPECT_FALSE(folderCopied);
    EXPECT_TRUE(fileCopied);
    // The folder copy left the installed set whole, and the file copy replaced one.qup without
    // leaving staging behind.
    EXPECT_EQ(tree(data), QStringList({"one.qup", "set", "set/old.qur"}));
    EXPECT_EQ(readFile(data + "/set/old.qur"), "old");
    EXPECT_EQ(readFile(data + "/one.qup"), "new");
}
