/*
 * Checks RenameBatch::renamePossibleFilesOrFolders and RenameBatch::moveOrder by running real
 * moves in a TempTree, with a RenameWorker writing history rows to an UndoManager store on a
 * database file. The fixture resets UserDefaults and opens the store before each test. Each test
 * then builds a FileList of listed items, runs the batch and checks the tree, the item states, the
 * Outcome and the rows. HookedRenameWorker hooks act inside a chosen move to cancel or to fill the
 * disk. Tests that need an unprivileged process, or one that dies mid-batch, fork a child that
 * opens its own store on the same path and reports back through its exit status or a results file.
 */
#include "history/BatchItems.h"
#include "history/HookedRenameWorker.h"
#include "history/RenameBatch.h"
#include "history/TestVfs.h"
#include "history/UndoManager.h"
#include "platform/UserDefaults.h"
#include "support/TempTree.h"
#include "support/VfatMoves.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillon::testing {
namespace {

// Writes a boolean user default on the shared UserDefaults object; SetUp and TearDown both reset
// it, so a value set in one test never reaches the next.
void setDefault(const char *key, bool value)
{
    UserDefaults::standard().setValue(QString::fromLatin1(key), value);
}

class RenameBatchTest : public ::testing::Test
{
protected:
    // Each test gets a fresh tree and database folder; the defaults are reset before the store
    // opens its file, so no earlier value is read during the test.
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        ASSERT_TRUE(dbDir.isValid());
        UserDefaults::standard().setStore(nullptr);
        UserDefaults::standard().reset();
        // Kept as a path so that forked children and second stores can open the same database file
        // as `store`.
        dbPath = dbDir.filePath(QStringLiteral("quillon.db"));
        ASSERT_TRUE(store.dbInit(dbPath));
    }

    void TearDown() override { UserDefaults::standard().reset(); }

    // Five ready files "a.txt" to "e.txt", each to be renamed "<x>-new.txt".
    FileList fiveReadyFiles()
    {
        // Each file is written with its letter as content, so a later read shows which item ended
        // up where.
        FileList files;
        for (const char *name : {"a", "b", "c", "d", "e"})
            files.append(listedItem(tree.file(QStringLiteral("%1.txt").arg(name), name),
                                    QStringLiteral("%1-new.txt").arg(name)));
        return files;
    }

    // A second store over the file reads the rows and writes beside the first.
    void expectAnotherStoreShares(qsizetype rows)
    {
        // The second connection must see exactly `rows` rows, and its own insert must show up in
        // the fixture's store, which proves the batch left the file readable and writable by
        // another connection.
        UndoManager other;
        ASSERT_TRUE(other.dbInit(dbPath));
        EXPECT_EQ(other.allRecords().size(), rows);
        EXPECT_TRUE(other.addRecordWithOldFilename(QStringLiteral("/t/x"), QStringLiteral("/t/y"), 1, false));
        EXPECT_EQ(store.allRecords().size(), rows + 1);
    }

    TempTree tree;
    QTemporaryDir dbDir;
    QString dbPath;
    UndoManager store;
    // The flag the batch reads between items; hooks and progress callbacks set it from inside the
    // run.
    std::atomic<bool> cancel{false};
};

TEST_F(RenameBatchTest, MovesTheReadyItemsInListOrderUnderOneEpoch)
{
    const FileList files = {
        listedItem(tree.file("a.txt"), "a1.txt"),
        listedItem(tree.file("b.txt"), "b.txt", RenamingState::SkippedSameName),
        listedItem(tree.file("c.txt"), "c_.txt", RenamingState::ReadyCharsReplaced),
        listedItem(tree.folder("d"), "d1", RenamingState::Ready, true),
        listedItem(tree.file("e.txt"), "", RenamingState::SkippedEmptyName),
    };
    // Saved before the batch so the test can check that the item keeps its listed path after the
    // move.
    const QString pathOfA = files[0]->resourceUrlPath();
    QList<QPair<BatchStep, float>> steps;
    // The second call is the first ItemDone, after "a.txt" has moved; turning removal on there
    // puts "c.txt" and "d" in the removal list but not "a.txt".
    const BatchProgress progress = [&](BatchStep step, float fraction) {
        steps.append({step, fraction});
        // Read anew after each success: from the second item on.
        if (steps.size() == 2)
            setDefault(defaults::kRemoveRenamedFiles, true);
    };
    RenameWorker worker(store);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // The two clock reads bracket the call, so the epoch the batch stamps on every row must lie
    // between them.
    const RenameBatch::Outcome outcome = RenameBatch::renamePossibleFilesOrFolders(files, worker, cancel, progress);
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    EXPECT_FALSE(outcome.cancelledBeforeLoop);
    EXPECT_TRUE(outcome.report);
    EXPECT_EQ(outcome.cancelIndex, -1);
    EXPECT_FALSE(outcome.historyWriteFailed);
    EXPECT_GE(outcome.epoch, before);
    EXPECT_LE(outcome.epoch, after);
    EXPECT_EQ(outcome.epoch, outcome.started.toSecsSinceEpoch());
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a1.txt", "b.txt", "c_.txt", "d1", "e.txt"}));

    // States stay (they pick the log's section); the item keeps the path it was added with.
    EXPECT_EQ(statesOf(files), (QList<RenamingState>{RenamingState::Ready, RenamingState::SkippedSameName,
                                                      RenamingState::ReadyCharsReplaced, RenamingState::Ready,
                                                      RenamingState::SkippedEmptyName}));
    EXPECT_EQ(files[0]->oldFilename(), pathOfA);
    EXPECT_EQ(files[0]->resourceUrlPath(), pathOfA);
    EXPECT_EQ(files[3]->oldFilename(), tree.path("d"));
    // A skipped item is never moved, so it gets no old filename at all.
    EXPECT_FALSE(files[1]->oldFilename());
    EXPECT_EQ(outcome.removalList, (FileList{files[2], files[3]}));

    // Rows come back newest first: "d", then "c.txt", then "a.txt". The two skipped items write
    // none.
    const QList<UndoRecordPtr> records = store.allRecords();
    ASSERT_EQ(records.size(), 3);
    const QStringList expectedOld = {tree.path("d"), tree.path("c.txt"), pathOfA};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i]->oldFilename(), expectedOld[i]);
        EXPECT_EQ(records[i]->renameDateEpoch(), outcome.epoch);
    }
    EXPECT_TRUE(records[0]->isFolder());
    EXPECT_EQ(records[2]->currentFilename(), tree.path("a1.txt"));

    // Only moved items report progress. Three moves give fractions 0, 1/3 and 2/3, between Started
    // and GeneratingReport.
    ASSERT_EQ(steps.size(), 5);
    EXPECT_EQ(steps[0].first, BatchStep::Started);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(steps[1 + i].first, BatchStep::ItemDone);
        EXPECT_FLOAT_EQ(steps[1 + i].second, float(i) / 3.0f);
    }
    EXPECT_EQ(steps[4].first, BatchStep::GeneratingReport);
}

// cancelAt: -1 sets the flag before the batch starts, 0 when its loop is
// about to begin, n > 0 while the n-th move is under way.
struct CancelCase
{
    const char *name;
    int cancelAt;
    // Sets kDoNotShowLogReport for the run; with the log off, no report is made and the unmoved
    // items keep their state.
    bool doNotShowLog;
    bool cancelledBeforeLoop;
    bool report;
    // The index at which the batch saw the flag; -1 when it never saw it inside the loop.
    qsizetype cancelIndex;
    // The number of moves that take place, which is also the number of history rows expected.
    int moved;
    // Whether the items left unmoved are marked SkippedCancelled rather than kept Ready.
    bool restSkipped;
};

class RenameBatchCancelTest : public RenameBatchTest, public ::testing::WithParamInterface<CancelCase>
{
};

TEST_P(RenameBatchCancelTest, StopsBeforeTheNextItemWithTheOutcomeOfWhereItWasSeen)
{
    const CancelCase &c = GetParam();
    setDefault(defaults::kDoNotShowLogReport, c.doNotShowLog);
    const FileList files = fiveReadyFiles();
    HookedRenameWorker worker(store);
    // The hook runs before the real move and does not stop it. With cancelAt 2, the second move
    // still completes and the batch stops before the third.
    worker.beforeMove = [&](int move, const QString &, const QString &) {
        if (move == c.cancelAt)
            cancel = true;
    };
    // A negative cancelAt means the flag is already set when the batch is called.
    cancel = c.cancelAt < 0;
    int steps = 0;
    const BatchProgress progress = [&](BatchStep step, float) {
        ++steps;
        // cancelAt 0 sets the flag on the Started step, just before the first item.
        if (step == BatchStep::Started && c.cancelAt == 0)
            cancel = true;
    };

    const RenameBatch::Outcome outcome = RenameBatch::renamePossibleFilesOrFolders(files, worker, cancel, progress);

    EXPECT_EQ(outcome.cancelledBeforeLoop, c.cancelledBeforeLoop);
    EXPECT_EQ(outcome.report, c.report);
    EXPECT_EQ(outcome.cancelIndex, c.cancelIndex);
    EXPECT_EQ(worker.moves.load(), c.moved);
    EXPECT_EQ(store.allRecords().size(), c.moved);
    // A cancel seen before the loop must skip every progress call, including Started.
    if (c.cancelledBeforeLoop) {
        EXPECT_EQ(steps, 0);
    }
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        // The first `moved` items must sit at their destinations and the rest at their sources.
        const bool moved = i < c.moved;
        EXPECT_EQ(QFile::exists(files[i]->destinationPath()), moved);
        EXPECT_EQ(QFile::exists(files[i]->resourceUrlPath()), !moved);
        const RenamingState expected =
            !moved && c.restSkipped ? RenamingState::SkippedCancelled : RenamingState::Ready;
        EXPECT_EQ(files[i]->renamingState(), expected);
    }
}

// Example: "whileTheSecondIsMoved" moves a and b, stops at index 2 with a report, writes two rows
// and marks c, d and e SkippedCancelled; with the log off the same stop gives no report and c, d
// and e stay Ready.
INSTANTIATE_TEST_SUITE_P(Cases, RenameBatchCancelTest, ::testing::Values(
    CancelCase{"beforeTheLoop", -1, false, true, false, -1, 0, false},
    CancelCase{"atTheFirstItem", 0, false, false, false, 0, 0, false},
    CancelCase{"whileTheSecondIsMoved", 2, false, false, true, 2, 2, true},
    CancelCase{"whileTheSecondIsMovedWithTheLogOff", 2, true, false, false, 2, 2, false}),
    [](const ::testing::TestParamInfo<CancelCase> &info) { return std::string(info.param.name); });

// Renaming "F" first would change the paths of the items listed inside it, so those must move
// before their folder.
TEST_F(RenameBatchTest, FolderListedBeforeItsContentsIsMovedAfterThem)
{
    // The order in which adding a folder with subfolders lists its items.
    const FileList files = {
        listedItem(tree.folder("F"), "F2", RenamingState::Ready, true),
        listedItem(tree.file("F/a.txt", "a"), "a2.txt"),
        listedItem(tree.folder("F/S"), "S2", RenamingState::Ready, true),
        listedItem(tree.file("F/S/b.txt", "b"), "b2.txt"),
        listedItem(tree.file("c.txt", "c"), "c2.txt"),
    };
    RenameWorker worker(store);
    RenameBatch::renamePossibleFilesOrFolders(files, worker, cancel);

    // "b2.txt" still holds "b" after both of its folders were renamed, so the item was moved and
    // not recreated.
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"F2", "F2/S2", "F2/S2/b2.txt", "F2/a2.txt", "c2.txt"}));
    EXPECT_EQ(contentsOf(tree.path("F2/S2/b2.txt")), "b");
    for (const FilePtr &file : files)
        EXPECT_EQ(file->renamingState(), RenamingState::Ready) << file->renamingOtherError().value_or("").toStdString();
    // Newest row first: the rows were written in move order.
    QStringList recorded;
    // allRecords lists newest first, so prepending gives move order. The mid call strips the tree
    // path and its "/".
    for (const UndoRecordPtr &record : store.allRecords())
        recorded.prepend(record->oldFilename().mid(tree.path().size() + 1));
    // Deepest first: each item inside a folder moves before that folder, and "c.txt" keeps its
    // place at the end.
    EXPECT_EQ(recorded, (QStringList{"F/a.txt", "F/S/b.txt", "F/S", "F", "c.txt"}));
}

// Paths ending in "/" are folders.
struct OrderCase
{
    const char *name;
    QStringList listed;
    QStringList moved;
};

class MoveOrderTest : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(MoveOrderTest, ContentsGoBeforeTheirFolderAndEverythingElseKeepsListOrder)
{
    FileList files;
    // The trailing "/" only marks a folder in the case data; it is chopped before the path is
    // given to File::fromPath.
    for (const QString &entry : GetParam().listed) {
        const bool folder = entry.endsWith(u'/');
        files.append(File::fromPath(folder ? entry.chopped(1) : entry, folder));
    }
    QStringList moved;
    for (const FilePtr &file : RenameBatch::moveOrder(files))
        moved.append(file->resourceUrlPath() + (file->isFolder() ? QStringLiteral("/") : QString()));
    EXPECT_EQ(moved, GetParam().moved);
}

// "unrelatedItemsKeepTheirPlaces": "F" drops to just after its last content "F/x", while "u" and
// "v" keep their places. "nameThatOnlyBeginsLikeTheFolder": "F2/x" and "F.txt" share a prefix with
// "F" but lie outside it, so nothing moves. "folderListedTwice": both copies of "F" follow "F/x".
INSTANTIATE_TEST_SUITE_P(Cases, MoveOrderTest, ::testing::Values(
    OrderCase{"noFolders", {"/t/b", "/t/a"}, {"/t/b", "/t/a"}},
    OrderCase{"folderBeforeItsContents", {"/t/F/", "/t/F/x", "/t/y"}, {"/t/F/x", "/t/F/", "/t/y"}},
    OrderCase{"nestedFoldersDeepestFirst", {"/t/F/", "/t/F/G/", "/t/F/G/x", "/t/F/y"},
              {"/t/F/G/x", "/t/F/G/", "/t/F/y", "/t/F/"}},
    OrderCase{"unrelatedItemsKeepTheirPlaces", {"/t/F/", "/t/u", "/t/F/x", "/t/v"},
              {"/t/u", "/t/F/x", "/t/F/", "/t/v"}},
    OrderCase{"folderAfterItsContentsStays", {"/t/F/x", "/t/F/", "/t/z"}, {"/t/F/x", "/t/F/", "/t/z"}},
    OrderCase{"nameThatOnlyBeginsLikeTheFolder", {"/t/F/", "/t/F2/x", "/t/F.txt"}, {"/t/F/", "/t/F2/x", "/t/F.txt"}},
    OrderCase{"folderListedTwice", {"/t/F/", "/t/F/", "/t/F/x"}, {"/t/F/x", "/t/F/", "/t/F/"}}),
    [](const ::testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.name); });

// Root ignores file modes: the batch then runs in a child without privileges.
void giveTo(const QString &root, uid_t uid, gid_t gid)
{
    // The root folder is changed with chown. Every entry below, hidden ones included, is changed
    // with lchown, so a link is changed itself and its target is left alone.
    ASSERT_EQ(::chown(QFile::encodeName(root).constData(), uid, gid), 0);
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), uid, gid), 0);
}

TEST_F(RenameBatchTest, FailedMovesLeaveEveryFileIntactAndNameTheirCause)
{
    // The items are listed while every source is present and every destination is free; the tree
    // is changed only afterwards.
    FileList files = {
        listedItem(tree.file("ok1.txt", "ok1"), "ok1-new.txt"),
        listedItem(tree.file("taken.txt", "taken"), "taken-new.txt"),
        listedItem(tree.file("locked/x.txt", "x"), "x-new.txt"),
        listedItem(tree.file("gone.txt", "gone"), "gone-new.txt"),
        listedItem(tree.file("ok2.txt", "ok2"), "ok2-new.txt"),
    };
    // After the preview: a destination appears, a source goes, a folder is locked.
    tree.file("taken-new.txt", "other");
    ASSERT_TRUE(QFile::remove(tree.path("gone.txt")));
    const QStringList before = treeEntries(tree.path());

    // The fixture's connection is closed, so the child opens its own store and the parent reopens
    // the file afterwards to count rows.
    store.dbClose();
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    // Running as root, the tree and the database folder are given to the unprivileged id so the
    // child can still write them. Chmod 0555 then denies that id any entry into "locked".
    if (root) {
        giveTo(tree.path(), kNobody, kNobody);
        giveTo(dbDir.path(), kNobody, kNobody);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(tree.path("locked")).constData(), 0555), 0);
    const QString results = dbDir.filePath(QStringLiteral("results.txt"));

    // The child changes items in its own memory, so it writes each item's state and error text to
    // the results file for the parent to read.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes 100 to 102 mark setup failures in the child. The parent sees them as a
        // nonzero status.
        if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(100);
        UndoManager childStore;
        if (!childStore.dbInit(dbPath))
            ::_exit(101);
        RenameWorker worker(childStore);
        std::atomic<bool> noCancel{false};
        RenameBatch::renamePossibleFilesOrFolders(files, worker, noCancel);
        QFile out(results);
        if (!out.open(QIODevice::WriteOnly))
            ::_exit(102);
        for (const FilePtr &file : files)
            out.write(QStringLiteral("%1\t%2\n").arg(int(file->renamingState())).arg(file->renamingOtherError().value_or("")).toUtf8());
        out.close();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(QFile::encodeName(tree.path("locked")).constData(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // Each line holds the numeric state, a tab, then the error text, in list order.
    const QList<QByteArray> lines = contentsOf(results).split('\n');
    ASSERT_GE(lines.size(), 5);
    const auto expectLine = [&](int i, RenamingState state, const char *cause) {
        SCOPED_TRACE(i);
        const QList<QByteArray> fields = lines[i].split('\t');
        ASSERT_EQ(fields.size(), 2);
        EXPECT_EQ(fields[0].toInt(), int(state));
        EXPECT_TRUE(fields[1].contains(cause)) << fields[1].constData();
    };
    expectLine(0, RenamingState::Ready, "");
    expectLine(1, RenamingState::Failed, "an item with that name already exists");
    expectLine(2, RenamingState::Failed, "permission denied");
    expectLine(3, RenamingState::Failed, "the item no longer exists");
    expectLine(4, RenamingState::Ready, "");

    // Only the two "ok" files may have changed names. Every other entry, including the later
    // "taken-new.txt", must be as before.
    QStringList after = before;
    after.replace(after.indexOf("ok1.txt"), "ok1-new.txt");
    after.replace(after.indexOf("ok2.txt"), "ok2-new.txt");
    after.sort();
    EXPECT_EQ(treeEntries(tree.path()), after);
    EXPECT_EQ(contentsOf(tree.path("taken.txt")), "taken");
    EXPECT_EQ(contentsOf(tree.path("taken-new.txt")), "other");
    EXPECT_EQ(contentsOf(tree.path("locked/x.txt")), "x");
    ASSERT_TRUE(store.dbInit(dbPath));
    // One row for each of the two successful moves; failed moves write none.
    EXPECT_EQ(store.allRecords().size(), 2);
}

TEST_F(RenameBatchTest, EachRowIsCommittedAtOnceAndTheStoreIsFreeAfterTheBatch)
{
    const FileList files = fiveReadyFiles();
    // The child must open the file itself, so the fixture's connection is closed first.
    store.dbClose();
    // A process that dies inside its third move keeps the rows of the first two.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UndoManager childStore;
        if (!childStore.dbInit(dbPath))
            ::_exit(101);
        HookedRenameWorker worker(childStore);
        // The hook exits before the third move happens, so the two rows found afterwards were
        // committed as each move finished and not at the end of the batch.
        worker.beforeMove = [](int move, const QString &, const QString &) {
            if (move == 3)
                ::_exit(0);
        };
        std::atomic<bool> noCancel{false};
        RenameBatch::renamePossibleFilesOrFolders(files, worker, noCancel);
        ::_exit(102);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(store.dbInit(dbPath));
    EXPECT_EQ(store.allRecords().size(), 2);

    // After a batch another connection reads and writes the file at once.
    FileList rest = files.mid(2);
    RenameWorker worker(store);
    RenameBatch::renamePossibleFilesOrFolders(rest, worker, cancel);
    expectAnotherStoreShares(5);
}

// The store of the fixture is made from the template through the test VFS.
class DurableHistoryTest : public RenameBatchTest
{
protected:
    // Members of this class are destroyed before the base's members, so the store's connection is
    // closed here while `vfs` still exists.
    void TearDown() override
    {
        store.dbClose();
        RenameBatchTest::TearDown();
    }

    TestVfs vfs;
};

// The callback keeps the sync count at the last ItemDone and at GeneratingReport. Exactly one sync
// falls between them, and none after the report.
TEST_F(DurableHistoryTest, RowsAreSyncedOnceBeforeTheBatchReports)
{
    const FileList files = fiveReadyFiles();
    int afterLastItem = -1;
    int atReport = -1;
    const BatchProgress progress = [&](BatchStep step, float) {
        if (step == BatchStep::ItemDone)
            afterLastItem = vfs.logSyncs;
        else if (step == BatchStep::GeneratingReport)
            atReport = vfs.logSyncs;
    };
    RenameWorker worker(store);
    const RenameBatch::Outcome outcome = RenameBatch::renamePossibleFilesOrFolders(files, worker, cancel, progress);
    EXPECT_FALSE(outcome.historyWriteFailed);
    EXPECT_EQ(atReport - afterLastItem, 1);
    EXPECT_EQ(vfs.logSyncs, atReport);
    EXPECT_EQ(store.allRecords().size(), 5);
}

TEST_F(DurableHistoryTest, AnotherStoreInTheProcessSeesTheRowsOfABatchThatMetAFullDisk)
{
    const FileList files = fiveReadyFiles();
    HookedRenameWorker worker(store);
    worker.beforeMove = [&](int move, const QString &, const QString &) {
        // From the fourth move on, writes to the database fail. Moves 4 and 5 still take place,
        // but only rows 1 to 3 are kept.
        if (move == 4)
            vfs.diskFull = true;
    };
    const RenameBatch::Outcome outcome = RenameBatch::renamePossibleFilesOrFolders(files, worker, cancel);
    // Cleared before the second store opens, so its read and write do not hit the full disk.
    vfs.diskFull = false;
    EXPECT_TRUE(outcome.historyWriteFailed);
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a-new.txt", "b-new.txt", "c-new.txt", "d-new.txt", "e-new.txt"}));
    expectAnotherStoreShares(3);
}

// Every move goes through the fallback of a file system without the
// no-replace flag, here a FUSE vfat mount.
class VfatRenameWorker : public RenameWorker
{
public:
    using RenameWorker::RenameWorker;

protected:
    int moveItem(const QString &from, const QString &to) override
    {
        // vfatMoveCalls() is passed as the calls the fallback uses in place of plain system calls.
        return moveNoReplaceWithoutFlag(QFile::encodeName(from), QFile::encodeName(to), vfatMoveCalls());
    }
};

// Through the fallback the folder rename is refused. The folder and both files inside keep their
// names and contents, and only "note.txt" moves and gets a row.
TEST_F(RenameBatchTest, FolderThatCannotBeRenamedSafelyKeepsEverythingInside)
{
    tree.file("photos/a.jpg", "a");
    tree.file("photos/b.jpg", "b");
    const FileList files = {
        listedItem(tree.path("photos"), "pictures", RenamingState::Ready, true),
        listedItem(tree.file("note.txt", "note"), "note-new.txt"),
    };
    VfatRenameWorker worker(store);
    RenameBatch::renamePossibleFilesOrFolders(files, worker, cancel);

    EXPECT_EQ(files[0]->renamingState(), RenamingState::Failed);
    EXPECT_EQ(files[0]->renamingOtherError(),
              QStringLiteral("\"photos\" could not be renamed to \"pictures\": "
                             "this file system cannot rename the folder safely."));
    EXPECT_EQ(files[1]->renamingState(), RenamingState::Ready);
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"note-new.txt", "photos", "photos/a.jpg", "photos/b.jpg"}));
    EXPECT_EQ(contentsOf(tree.path("photos/a.jpg")), "a");
    EXPECT_EQ(contentsOf(tree.path("photos/b.jpg")), "b");
    EXPECT_EQ(store.allRecords().size(), 1);
}

TEST_F(RenameBatchTest, LostHistoryRowsAreToldButTheMovesStand)
{
    const FileList files = fiveReadyFiles();
    // This store never had dbInit called, so every row write fails.
    UndoManager closed;
    RenameWorker worker(closed);
    const RenameBatch::Outcome outcome = RenameBatch::renamePossibleFilesOrFolders(files, worker, cancel);
    // Losing the rows only sets historyWriteFailed; every item is still Ready and at its
    // destination.
    EXPECT_TRUE(outcome.historyWriteFailed);
    for (const FilePtr &file : files) {
        EXPECT_EQ(file->renamingState(), RenamingState::Ready);
        EXPECT_TRUE(QFile::exists(file->destinationPath()));
    }
}

} // namespace
} // namespace quillon::testing
