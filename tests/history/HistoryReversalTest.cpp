/*
 * Tests HistoryReversal, which moves ticked history rows back to their old paths. Each test builds
 * real files in a TempTree and a history database in a temporary folder. renamed creates files,
 * renames each to "<name>-new" through RenameWorker with a batch epoch, and answers every stored
 * row ticked. The tests cover processing order, a conflicting old path, cancellation at several
 * points, progress fractions, an empty selection and which rows leave the history.
 */
#include "history/BatchItems.h"
#include "history/HistoryReversal.h"
#include "history/HookedRenameWorker.h"
#include "history/UndoManager.h"
#include "platform/UserDefaults.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>

namespace quillon::testing {
namespace {

void setDefault(const char *key, bool value)
{
    UserDefaults::standard().setValue(QString::fromLatin1(key), value);
}

QList<qint64> idsOf(const QList<UndoRecordPtr> &records)
{
    QList<qint64> ids;
    for (const UndoRecordPtr &record : records)
        ids.append(record->recordId());
    return ids;
}

class HistoryReversalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        ASSERT_TRUE(dbDir.isValid());
        // UserDefaults is detached from any store and reset, so each test starts from the same
        // settings. TearDown resets it again.
        UserDefaults::standard().setStore(nullptr);
        UserDefaults::standard().reset();
        // With this setting on, rows whose items are moved back are deleted from the history. One
        // test turns it off mid-run.
        setDefault(defaults::kRemoveReversedFiles, true);
        ASSERT_TRUE(store.dbInit(dbDir.filePath(QStringLiteral("quillon.db"))));
    }

    void TearDown() override { UserDefaults::standard().reset(); }

    // Renames "<name>" to "<name>-new" in one batch and answers its rows, ticked.
    QList<UndoRecordPtr> renamed(const QStringList &names, qint64 epoch)
    {
        RenameWorker worker(store);
        for (const QString &name : names) {
            tree.file(name, name.toUtf8());
            // renameFile answers an empty string on success. Each call also writes one history row
            // with the given epoch.
            EXPECT_EQ(worker.renameFile(tree.path(name), tree.path(name + "-new"), epoch, false, true), QString());
        }
        return tickedRows();
    }

    QList<UndoRecordPtr> tickedRows()
    {
        // Ticks every stored row, because only ticked rows are reversed.
        QList<UndoRecordPtr> rows = store.allRecords();
        for (const UndoRecordPtr &row : rows)
            row->setIsSelected(true);
        return rows;
    }

    TempTree tree;
    QTemporaryDir dbDir;
    UndoManager store;
    // Shared cancel flag that the reversal reads. Tests set it from callbacks to cancel at chosen
    // points.
    std::atomic<bool> cancel{false};
};

TEST_F(HistoryReversalTest, MovesEachRowBackAndKeepsTheRowWhoseOldPathIsTaken)
{
    // After the renames, a new "b" takes the old path of b-new, so that row cannot move back.
    const QList<UndoRecordPtr> rows = renamed({"a", "b", "c"}, 100);
    tree.file("b", "in the way");
    RenameWorker worker(store);
    QList<float> fractions;
    const HistoryReversal::Outcome outcome = HistoryReversal::reverseSelectedFilesOrFolders(
        rows, worker, store, cancel, [&](BatchStep step, float f) {
            if (step == BatchStep::ItemDone)
                fractions.append(f);
        });

    EXPECT_TRUE(outcome.report);
    EXPECT_EQ(outcome.cancelIndex, -1);
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a", "b", "b-new", "c"}));
    EXPECT_EQ(contentsOf(tree.path("b")), "in the way");
    // Three items report 0, 1/3 and 2/3 at ItemDone, the share of items done before each one.
    EXPECT_EQ(fractions, (QList<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f}));

    // Newest rename first; each item made for the row's current path.
    ASSERT_EQ(outcome.reportList.size(), 3);
    EXPECT_EQ(statesOf(outcome.reportList),
              (QList<RenamingState>{RenamingState::Ready, RenamingState::Failed, RenamingState::Ready}));
    // The failed item is made for b-new with destination b. Its error text mentions the existing
    // file, and neither file is touched.
    const File &failed = *outcome.reportList[1];
    EXPECT_EQ(failed.resourceUrlPath(), tree.path("b-new"));
    EXPECT_EQ(failed.oldFilename(), tree.path("b-new"));
    EXPECT_EQ(failed.destinationPath(), tree.path("b"));
    EXPECT_TRUE(failed.renamingOtherError().value_or("").contains("already exists"));
    EXPECT_EQ(outcome.reportList[0]->destinationPath(), tree.path("c"));
    EXPECT_FALSE(outcome.reportList[0]->renamingOtherError());

    // The rows moved back left the history; no row was written for the moves.
    const QList<UndoRecordPtr> left = store.allRecords();
    ASSERT_EQ(left.size(), 1);
    // Only b's row is left, because the rows of the items that moved back were deleted.
    EXPECT_EQ(left[0]->oldFilename(), tree.path("b"));
}

TEST_F(HistoryReversalTest, GoesBackNewestBatchFirstAndFolderBeforeItsContents)
{
    // Batch 100 renamed F/x, then F itself; batch 200 renamed an item inside the renamed folder.
    tree.file("F/x", "x");
    // Batch 100 renames F/x to F/y and then F to G. Batch 200 renames G/y to G/z inside the
    // renamed folder. The rows are reversed and the first two swapped so that the input order is
    // scrambled.
    RenameWorker worker(store);
    ASSERT_EQ(worker.renameFile(tree.path("F/x"), tree.path("F/y"), 100, false, true), QString());
    ASSERT_EQ(worker.renameFile(tree.path("F"), tree.path("G"), 100, true, true), QString());
    ASSERT_EQ(worker.renameFile(tree.path("G/y"), tree.path("G/z"), 200, false, true), QString());
    QList<UndoRecordPtr> rows = tickedRows();
    std::reverse(rows.begin(), rows.end());
    std::swap(rows[0], rows[1]);

    // tickedRecords sorts batch 200 first, then the folder row G before the F/y row, which still
    // records the path from before the folder move.
    const QList<UndoRecordPtr> ordered = HistoryReversal::tickedRecords(rows);
    ASSERT_EQ(ordered.size(), 3);
    EXPECT_EQ(ordered[0]->renameDateEpoch(), 200);
    EXPECT_EQ(ordered[1]->currentFilename(), tree.path("G"));
    EXPECT_EQ(ordered[2]->currentFilename(), tree.path("F/y"));

    const HistoryReversal::Outcome outcome = HistoryReversal::reverseSelectedFilesOrFolders(rows, worker, store, cancel);
    EXPECT_EQ(statesOf(outcome.reportList), QList<RenamingState>(3, RenamingState::Ready));
    // After all three moves the tree is back to F/x, and every row left the history.
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"F", "F/x"}));
    EXPECT_TRUE(store.allRecords().isEmpty());
}

TEST_F(HistoryReversalTest, CancelWhileTheSecondOfFourIsMovedKeepsTheRestTicked)
{
    const QList<UndoRecordPtr> rows = renamed({"a", "b", "c", "d"}, 100);
    HookedRenameWorker worker(store);
    // The hook runs before each move. Setting cancel during move 2 still lets that move finish, so
    // two items end Ready and cancelIndex is 2.
    worker.beforeMove = [&](int move, const QString &, const QString &) {
        if (move == 2)
            cancel = true;
    };
    // Read for each row: the second row moved back stays in the history.
    const HistoryReversal::Outcome outcome = HistoryReversal::reverseSelectedFilesOrFolders(
        rows, worker, store, cancel, [](BatchStep step, float) {
            if (step == BatchStep::ItemDone)
                setDefault(defaults::kRemoveReversedFiles, false);
        });

    EXPECT_TRUE(outcome.report);
    EXPECT_EQ(outcome.cancelIndex, 2);
    EXPECT_EQ(worker.moves.load(), 2);
    EXPECT_EQ(statesOf(outcome.reportList),
              (QList<RenamingState>{RenamingState::Ready, RenamingState::Ready, RenamingState::SkippedCancelled,
                                    RenamingState::SkippedCancelled}));
    EXPECT_EQ(outcome.reportList[2]->resourceUrlPath(), rows[2]->currentFilename());
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a-new", "b-new", "c", "d"}));
    // Only the first reversed row was deleted, because the first ItemDone turned the remove
    // setting off. The second reversed row and the two skipped rows stay.
    EXPECT_EQ(idsOf(outcome.deletedRecords), QList<qint64>{rows[0]->recordId()});
    EXPECT_EQ(idsOf(store.allRecords()), (QList<qint64>{rows[1]->recordId(), rows[2]->recordId(), rows[3]->recordId()}));
}

TEST_F(HistoryReversalTest, CancelBeforeOrAtTheFirstRowMovesAndDeletesNothing)
{
    const QList<UndoRecordPtr> rows = renamed({"a", "b"}, 100);
    RenameWorker worker(store);

    // A flag set before the call stops the run before its loop: no report and no items.
    cancel = true;
    HistoryReversal::Outcome outcome = HistoryReversal::reverseSelectedFilesOrFolders(rows, worker, store, cancel);
    EXPECT_TRUE(outcome.cancelledBeforeLoop);
    EXPECT_FALSE(outcome.report);
    EXPECT_TRUE(outcome.reportList.isEmpty());

    cancel = false;
    // Cancelling at Started gives cancelIndex 0 with nothing moved. Both files keep their new
    // names, and both rows stay.
    outcome = HistoryReversal::reverseSelectedFilesOrFolders(rows, worker, store, cancel, [&](BatchStep step, float) {
        if (step == BatchStep::Started)
            cancel = true;
    });
    EXPECT_FALSE(outcome.cancelledBeforeLoop);
    EXPECT_FALSE(outcome.report);
    EXPECT_EQ(outcome.cancelIndex, 0);
    EXPECT_TRUE(outcome.reportList.isEmpty());
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a-new", "b-new"}));
    EXPECT_EQ(store.allRecords().size(), 2);
}

TEST_F(HistoryReversalTest, NoTickedRowGivesAnEmptyReport)
{
    QList<UndoRecordPtr> rows = renamed({"a"}, 100);
    // With no ticked row the report is made but empty, and the row and the renamed file are left
    // as they were.
    rows[0]->setIsSelected(false);
    RenameWorker worker(store);
    const HistoryReversal::Outcome outcome = HistoryReversal::reverseSelectedFilesOrFolders(rows, worker, store, cancel);
    EXPECT_TRUE(outcome.report);
    EXPECT_TRUE(outcome.reportList.isEmpty());
    EXPECT_EQ(store.allRecords().size(), 1);
    EXPECT_TRUE(QFile::exists(tree.path("a-new")));
}

} // namespace
} // namespace quillon::testing
