/*
 * Exercises the undo-history window against a real UndoManager backed by a fresh database file in
 * a temporary folder. Files are renamed through RenameWorker, so the stored records and the files
 * on disk agree. Tests fill the store, open the window, highlight rows through the selection model
 * and click buttons found by object name; ticks() reads each record's own selected flag, which is
 * separate from the highlight. Reversal tests use a MoveGate hooked into HookedRenameWorker to
 * hold one chosen move, so the test can act in the middle of a reversal, and a ModalCloser answers
 * the log the window shows. Observers record the posts that disable and enable user interaction,
 * in order.
 */
#include "history/BatchItems.h"
#include "history/HookedRenameWorker.h"
#include "history/gui/ModalCloser.h"
#include "history/UndoManager.h"
#include "history/widgets/RenamingLogWindowController.h"
#include "history/widgets/UndoManagerWindowController.h"
#include "history/widgets/UndoRecordsTableModel.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TempTree.h"
#include "util/gui/ToolTipProbe.h"
#include "util/widgets/ProgressOverlayCloseButton.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace quillon::testing {
namespace {

class UndoManagerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        ASSERT_TRUE(dbDir.isValid());
        // The shared defaults are reset here and in TearDown so settings do not carry from one
        // test to the next; every test here runs with reversed files removed from the history.
        UserDefaults::standard().setStore(nullptr);
        UserDefaults::standard().reset();
        UserDefaults::standard().setValue(QString::fromLatin1(defaults::kRemoveReversedFiles), true);
        dbPath = dbDir.filePath(QStringLiteral("quillon.db"));
        // A fresh database file for each test, kept in dbPath so a second UndoManager can reopen
        // it.
        ASSERT_TRUE(store.dbInit(dbPath));
        NotificationCenter &center = NotificationCenter::defaultCenter();
        for (const char *name : {notifications::kUserInteractionDisabled, notifications::kUserInteractionEnabled}) {
            const QString n = QString::fromLatin1(name);
            // n is captured by value, so each observer appends its own notification name; posted
            // keeps the order of the posts.
            center.addObserver(n, &observer, [this, n](QObject *) { posted.append(n); });
        }
    }

    void TearDown() override
    {
        // A failed test must not leave a worker waiting in its move.
        gate.proceed.release(100);
        window.reset();
        UserDefaults::standard().reset();
    }

    // Renames each file "<name>" to "<name>-new" as one batch.
    void renameBatch(const QStringList &names, qint64 epoch)
    {
        RenameWorker worker(store);
        for (const QString &name : names) {
            tree.file(name, name.toUtf8());
            // An empty string means success; giving every file the same epoch makes them one
            // batch.
            ASSERT_EQ(worker.renameFile(tree.path(name), tree.path(name + "-new"), epoch, false, true), QString());
        }
    }

    void open()
    {
        window = std::make_unique<UndoManagerWindowController>(store);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30000));
    }

    void highlight(const QList<int> &rows)
    {
        QItemSelectionModel *selection = window->tableView()->selectionModel();
        // Clearing first means only the listed rows end up highlighted.
        selection->clearSelection();
        for (int row : rows)
            selection->select(window->tableView()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    void click(const char *button) { window->findChild<QPushButton *>(QString::fromLatin1(button))->click(); }

    QList<bool> ticks() const
    {
        QList<bool> out;
        // One entry per record, in table order.
        for (const UndoRecordPtr &record : window->undoRecords())
            out.append(record->isSelected());
        return out;
    }

    // Declared first so it is destroyed last, after the window and store that workers use.
    MoveGate gate;
    TempTree tree;
    QTemporaryDir dbDir;
    QString dbPath;
    // The window and every worker it creates share this store.
    UndoManager store;
    QObject observer;
    QStringList posted;
    std::unique_ptr<UndoManagerWindowController> window;
};

TEST_F(UndoManagerWindowTest, ListsTheNewest500RowsNewestFirstInThreeColumns)
{
    // Makes 501 records with epochs 1000 to 1500; only the newest 500 are shown, so old0 is left
    // out, row 0 is record 500 and row 499 is record 1.
    for (int i = 0; i <= 500; ++i)
        store.addRecordWithOldFilename(QStringLiteral("/t/old%1").arg(i), QStringLiteral("/t/new%1").arg(i), 1000 + i,
                                       i % 2 == 0);
    open();
    QAbstractItemModel *model = window->tableView()->model();
    ASSERT_EQ(model->rowCount(), 500);
    ASSERT_EQ(model->columnCount(), 3);
    QStringList identifiers;
    for (int column = 0; column < 3; ++column)
        identifiers.append(model->headerData(column, Qt::Horizontal, Qt::UserRole).toString());
    EXPECT_EQ(identifiers, (QStringList{"CurrentFilenameCell", "OldFilenameCell", "RenamedDateCell"}));
    EXPECT_EQ(model->index(0, 0).data().toString(), "/t/new500");
    EXPECT_EQ(model->index(0, 1).data().toString(), "/t/old500");
    EXPECT_EQ(model->index(0, 2).data().toString(), window->undoRecords()[0]->renameDateEpochString());
    EXPECT_EQ(model->index(499, 0).data().toString(), "/t/new1");
    EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // The tick follows the buttons only.
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
}

// A path cut short by its column shows whole as the cell's tooltip; a path
// in full sight has none.
TEST_F(UndoManagerWindowTest, CutPathsShowWholeAsTooltips)
{
    const QString deep = QStringLiteral("/home/someone/Pictures/2024/holidays/by the sea/day three/");
    store.addRecordWithOldFilename(deep + QStringLiteral("IMG_0001.jpg"), deep + QStringLiteral("Beach 1.jpg"), 1000,
                                   false);
    store.addRecordWithOldFilename(QStringLiteral("/t/a"), QStringLiteral("/t/b"), 2000, false);
    open();
    QTableView *table = window->tableView();
    const auto cellCentre = [table](int row, int column) {
        return table->visualRect(table->model()->index(row, column)).center();
    };
    // Rows run newest first, so the long-path record (epoch 1000) is row 1.
    ASSERT_EQ(window->undoRecords()[0]->currentFilename(), QStringLiteral("/t/b"));
    // Short paths fit their column and get no tooltip.
    EXPECT_EQ(toolTipAt(table->viewport(), cellCentre(0, 0)), QString());
    EXPECT_EQ(toolTipAt(table->viewport(), cellCentre(0, 1)), QString());
    EXPECT_EQ(toolTipAt(table->viewport(), cellCentre(1, 0)), deep + QStringLiteral("Beach 1.jpg"));
    EXPECT_EQ(toolTipAt(table->viewport(), cellCentre(1, 1)), deep + QStringLiteral("IMG_0001.jpg"));
}

TEST_F(UndoManagerWindowTest, ButtonsTickUntickAndSelectTheLastBatch)
{
    open();
    click("selectLastRenamedFilesBtn"); // an empty history: nothing happens
    // Newest first, rows 0 and 1 hold epoch 300, rows 2 and 3 hold 200 and row 4 holds 100.
    for (qint64 epoch : {100, 200, 200, 300, 300})
        store.addRecordWithOldFilename("/t/a", "/t/b", epoch, false);
    // loadData rereads the store; the later call also shows that a reload clears every tick.
    window->loadData();
    ASSERT_EQ(window->undoRecords().size(), 5);

    highlight({2, 3});
    click("markSelectedBtn");
    EXPECT_EQ(ticks(), (QList<bool>{false, false, true, true, false}));
    EXPECT_EQ(window->tableView()->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    highlight({3});
    click("clearSelectedBtn");
    EXPECT_EQ(ticks(), (QList<bool>{false, false, true, false, false}));

    // Two batches of one second count as one.
    click("selectLastRenamedFilesBtn");
    // Only the epoch-300 rows are ticked; row 2's earlier tick is cleared.
    EXPECT_EQ(ticks(), (QList<bool>{true, true, false, false, false}));
    window->loadData();
    EXPECT_EQ(ticks(), QList<bool>(5, false));
}

TEST_F(UndoManagerWindowTest, DeleteTakesTheHighlightedRowsOutOfTheHistoryFileAndLeavesTheFiles)
{
    renameBatch({"a", "b", "c"}, 100);
    open();
    // Record ids of the two rows about to be deleted, to check that the survivor is neither.
    const QList<qint64> shown = {window->undoRecords()[0]->recordId(), window->undoRecords()[2]->recordId()};
    // Counts any dialog that opens; the wait below gives its 10 ms timer several turns.
    ModalCloser modals;
    highlight({0, 2});
    click("deleteSelectedBtn");
    QTest::qWait(100);
    EXPECT_TRUE(modals.logs.isEmpty());
    EXPECT_TRUE(modals.alerts.isEmpty());

    ASSERT_EQ(window->undoRecords().size(), 1);
    // Same epoch, with b in the middle row, so b is the one left.
    EXPECT_EQ(window->undoRecords()[0]->oldFilename(), tree.path("b"));
    // A second manager on the same database file proves the deletion was written, not only dropped
    // from the view.
    UndoManager reread;
    ASSERT_TRUE(reread.dbInit(dbPath));
    ASSERT_EQ(reread.allRecords().size(), 1);
    EXPECT_FALSE(shown.contains(reread.allRecords()[0]->recordId()));
    // Only history rows go; the files keep their new names.
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a-new", "b-new", "c-new"}));
}

TEST_F(UndoManagerWindowTest, ReversingTheLastBatchMovesItBackShowsTheLogAndReloads)
{
    renameBatch({"old"}, 50);
    // A later epoch, so "select last" ticks only a and b.
    renameBatch({"a", "b"}, 100);
    open();
    click("selectLastRenamedFilesBtn");
    QSignalSpy finished(window.get(), &UndoManagerWindowController::reversalFinished);
    ModalCloser modals;
    click("reverseSelectedBtn");
    // No grace time: the overlay is up at once.
    ASSERT_NE(window->progressHud(), nullptr);
    EXPECT_TRUE(window->progressHud()->isVisible());
    ASSERT_TRUE(finished.wait(30000));
    const QStringList &logs = modals.logs;

    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0].contains(QStringLiteral("\nSuccessfully renamed:\n\u2022 File %1 was renamed to: %2\n")
                                     .arg(tree.path("b-new"), tree.path("b"))))
        << logs[0].toStdString();
    // The older batch is neither moved nor mentioned.
    EXPECT_FALSE(logs[0].contains("old"));
    // a and b are back; with removal switched on their records leave the history, so only "old"
    // remains.
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a", "b", "old-new"}));
    ASSERT_EQ(window->undoRecords().size(), 1);
    EXPECT_EQ(window->undoRecords()[0]->oldFilename(), tree.path("old"));
    EXPECT_EQ(ticks(), QList<bool>{false});
    // Exactly one disable post, followed by one enable post.
    EXPECT_EQ(posted, (QStringList{notifications::kUserInteractionDisabled, notifications::kUserInteractionEnabled}));
}

TEST_F(UndoManagerWindowTest, OverlayCloseButtonDuringTheSecondOfFourRowsSkipsTheRest)
{
    renameBatch({"a", "b", "c", "d"}, 100);
    open();
    click("selectLastRenamedFilesBtn");
    window->setRenameWorkerFactory([&] {
        auto worker = std::make_unique<HookedRenameWorker>(store);
        // Holds the second move of the reversal until the test releases it.
        worker->beforeMove = gate.at(2);
        return worker;
    });
    QSignalSpy finished(window.get(), &UndoManagerWindowController::reversalFinished);
    ModalCloser modals;
    click("reverseSelectedBtn");
    // Wait until the worker sits at the gate, so the close click lands while the second row is in
    // progress.
    ASSERT_TRUE(gate.entered.tryAcquire(1, 30000));
    ProgressOverlayCloseButton::closeButtonOf(window->progressHud())->click();
    // The held row still completes after the close; only rows not yet started are skipped.
    gate.proceed.release();
    ASSERT_TRUE(finished.wait(30000));
    const QStringList &logs = modals.logs;

    ASSERT_EQ(logs.size(), 1);
    // Takes the log from the skipped heading to its end.
    const QString skipped = logs[0].mid(logs[0].indexOf("\nSkipped (user canceled):\n"));
    EXPECT_EQ(skipped, QStringLiteral("\nSkipped (user canceled):\n\u2022 Skipped File: %1\n\u2022 Skipped File: %2\n")
                           .arg(tree.path("b-new"), tree.path("a-new")));
    // c and d went back; a and b were skipped and keep their new names.
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a-new", "b-new", "c", "d"}));
    EXPECT_EQ(window->undoRecords().size(), 2);
}

TEST_F(UndoManagerWindowTest, ClosingDuringAReversalWaitsForTheCurrentRowAndShowsNoLog)
{
    renameBatch({"a", "b", "c"}, 100);
    open();
    click("selectLastRenamedFilesBtn");
    window->setRenameWorkerFactory([&] {
        auto worker = std::make_unique<HookedRenameWorker>(store);
        // Holds the very first move.
        worker->beforeMove = gate.at(1);
        return worker;
    });
    QSignalSpy finished(window.get(), &UndoManagerWindowController::reversalFinished);
    ModalCloser modals;
    click("reverseSelectedBtn");
    ASSERT_TRUE(gate.entered.tryAcquire(1, 30000));
    window->close();
    QTest::qWait(50);
    // Closing is deferred while a row is in progress.
    EXPECT_TRUE(window->isVisible());
    gate.proceed.release();
    // The window hides itself once the held row finishes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 30000));
    const QStringList &logs = modals.logs;

    EXPECT_TRUE(logs.isEmpty());
    EXPECT_EQ(finished.count(), 1);
    // Only c, the row in progress, was reversed.
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a-new", "b-new", "c"}));
    EXPECT_EQ(store.allRecords().size(), 2);
    // Interaction is re-enabled even when the reversal ends through a close.
    EXPECT_EQ(posted.last(), notifications::kUserInteractionEnabled);
}

} // namespace
} // namespace quillon::testing
