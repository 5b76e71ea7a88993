/*
 * Tests renaming a whole list from the main window. The list delegate's updates, the
 * interaction-off and interaction-on notifications and the logs and alerts caught by ModalCloser
 * are all written into one ordered list of events. A MoveGate lets a test hold the rename worker
 * inside one chosen move, so it can cancel, close the window or destroy it while an item is in
 * progress. Each test then checks the event order, the files in the folder, the number of history
 * records and the log text.
 */
#include "MainWindowFixture.h"

#include "history/BatchItems.h"
#include "history/HookedRenameWorker.h"
#include "history/gui/ModalCloser.h"
#include "platform/NotificationCenter.h"
#include "util/widgets/ProgressOverlayCloseButton.h"

#include <QLabel>
#include <QSignalSpy>

#include <sqlite3.h>

namespace quillon::testing {
namespace {

// Writes what the batch tells the list's delegate and the notifications
// into one sequence, beside the logs and alerts it shows.
class RenameBatchWindowTest : public MainWindowTest
{
protected:
    // Turns each list update into an "update" event and ignores selection.
    class EventsDelegate : public FilesTableViewControllerDelegate
    {
    public:
        explicit EventsDelegate(QStringList &events) : events_(events) {}
        void didUpdateFilesList() override { events_.append(QStringLiteral("update")); }
        void didSelectFile(const FilePtr &) override {}

    private:
        QStringList &events_;
    };

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The history database is opened first, since every batch records its renames there.
        ASSERT_TRUE(UndoManager::sharedManager().dbInit());
        files()->setDelegate(&eventsDelegate);
        NotificationCenter &center = NotificationCenter::defaultCenter();
        // Both observers are owned by `observer`, so they are removed when the fixture is
        // destroyed.
        center.addObserver(QString::fromLatin1(notifications::kUserInteractionDisabled), &observer,
                           [this](QObject *) { events.append(QStringLiteral("off")); });
        center.addObserver(QString::fromLatin1(notifications::kUserInteractionEnabled), &observer,
                           [this](QObject *) { events.append(QStringLiteral("on")); });
        // ModalCloser appends to the same list, so "log" and "alert" fall in order between "off",
        // "update" and "on".
        modals.events = &events;
    }

    void TearDown() override
    {
        // A failed test must not leave a worker waiting in its move.
        gate.proceed.release(100);
        MainWindowTest::TearDown();
    }

    // Lists files "<name>.txt" and makes each ready for "<name>-new.txt", as a preview would.
    void listReady(const QStringList &names)
    {
        // Creates each file on disk and adds all of them to the list. Each entry then gets
        // "<name>-new.txt" as its destination by dropping the 4 characters of ".txt", and is
        // marked Ready. The events are cleared last, so the sequence begins with the rename.
        QStringList paths;
        for (const QString &name : names)
            paths.append(touch(tree.path(), name + ".txt"));
        ASSERT_TRUE(addPathsAndWait(paths));
        for (const FilePtr &file : files()->files()) {
            const QString name = file->resourceLastComponent().chopped(4);
            file->setDestinationPath(QDir(tree.path()).filePath(name + "-new.txt"));
            file->setRenamingState(RenamingState::Ready);
        }
        events.clear();
    }

    bool renameAndWait()
    {
        // The spy exists before renameAll starts, so a finish signal sent early is still caught.
        QSignalSpy finished(files(), &FilesTableViewController::renameFinished);
        files()->renameAll();
        return finished.wait(30000);
    }

    // Holds the batch inside its move number `move`.
    void gateMove(int move)
    {
        // Each batch gets a worker whose beforeMove hook is the gate for `move`. Moves count from
        // 1, as the expected folders show: gating move 2 of a to d holds b.
        files()->setRenameWorkerFactory([this, move] {
            auto worker = std::make_unique<HookedRenameWorker>(UndoManager::sharedManager());
            worker->beforeMove = gate.at(move);
            return worker;
        });
    }

    MoveGate gate;
    QStringList events;
    EventsDelegate eventsDelegate{events};
    QObject observer;
    ModalCloser modals;
};

TEST_F(RenameBatchWindowTest, ShowsTheLogOfTheWholeListThenRemovesUpdatesAndSwitchesOn)
{
    // With removal on, renamed entries leave the list after the log and only the skipped b stays.
    // a and c are renamed, which gives 2 history records.
    UserDefaults::standard().setValue(QString::fromLatin1(defaults::kRemoveRenamedFiles), true);
    listReady({"a", "b", "c"});
    files()->mutableFiles()[1]->setRenamingState(RenamingState::SkippedSameName);
    const FilePtr skipped = files()->files()[1];
    bool ownedDuringLog = false;
    QPointer<ProgressOverlay> hud;
    QTimer probe;
    // Polls every millisecond so the overlay is caught while it exists. The QPointer turns null if
    // the overlay is later deleted, which the check below allows.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (files()->progressHud())
            hud = files()->progressHud();
    });
    probe.start(1);
    modals.beforeAnswer = [&](QWidget *modal) {
        if (qobject_cast<RenamingLogWindowController *>(modal))
            ownedDuringLog = files()->isFilesListOwnedByWorker();
    };

    ASSERT_TRUE(renameAndWait());
    EXPECT_EQ(events, (QStringList{"off", "log", "update", "on"}));
    EXPECT_TRUE(ownedDuringLog);
    EXPECT_FALSE(files()->isFilesListOwnedByWorker());
    // A batch under its grace time never shows the overlay.
    EXPECT_TRUE(!hud || !hud->hasBeenShown());

    ASSERT_EQ(modals.logs.size(), 1);
    EXPECT_TRUE(modals.logs[0].contains(QStringLiteral("\u2022 File %1 was renamed to: %2\n")
                                            .arg(tree.filePath("c.txt"), tree.filePath("c-new.txt"))));
    EXPECT_TRUE(modals.logs[0].contains(QStringLiteral("\u2022 Skipped File: %1\n").arg(tree.filePath("b.txt"))));
    EXPECT_EQ(files()->files(), FileList{skipped});
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a-new.txt", "b.txt", "c-new.txt"}));
    EXPECT_EQ(UndoManager::sharedManager().allRecords().size(), 2);
}

TEST_F(RenameBatchWindowTest, CancelSeenBeforeTheLoopOnlySwitchesTheInterfaceOn)
{
    listReady({"a", "b"});
    // The close is reported while the worker is being made, before any move. So only "off" and
    // "on" appear, nothing is renamed and no history is written.
    files()->setRenameWorkerFactory([this] {
        files()->hudCloseButtonClicked();
        return std::make_unique<RenameWorker>();
    });
    ASSERT_TRUE(renameAndWait());
    EXPECT_EQ(events, (QStringList{"off", "on"}));
    EXPECT_EQ(files()->files().size(), 2);
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a.txt", "b.txt"}));
    EXPECT_TRUE(UndoManager::sharedManager().allRecords().isEmpty());
}

TEST_F(RenameBatchWindowTest, OverlayCloseButtonStopsAfterTheCurrentItemAndTheLogListsTheRest)
{
    showWindow();
    listReady({"a", "b", "c", "d"});
    // A short grace lets the overlay appear while move 2 is held. After the close click, b
    // finishes, c and d are skipped as canceled and listed at the end of the log.
    files()->setRenameGraceTime(0.01);
    gateMove(2);
    QSignalSpy finished(files(), &FilesTableViewController::renameFinished);
    files()->renameAll();
    ASSERT_TRUE(gate.entered.tryAcquire(1, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return files()->progressHud() && files()->progressHud()->isVisible(); }, 30000));
    EXPECT_EQ(files()->progressHud()->labelText(), "Renaming files...");
    ProgressOverlayCloseButton::closeButtonOf(files()->progressHud())->click();
    gate.proceed.release();
    ASSERT_TRUE(finished.wait(30000));

    EXPECT_EQ(events, (QStringList{"off", "log", "update", "on"}));
    ASSERT_EQ(modals.logs.size(), 1);
    EXPECT_TRUE(modals.logs[0].endsWith(QStringLiteral("\nSkipped (user canceled):\n\u2022 Skipped File: %1\n"
                                                       "\u2022 Skipped File: %2\n")
                                            .arg(tree.filePath("c.txt"), tree.filePath("d.txt"))))
        << modals.logs[0].toStdString();
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a-new.txt", "b-new.txt", "c.txt", "d.txt"}));
    EXPECT_EQ(UndoManager::sharedManager().allRecords().size(), 2);
}

// Notes each paint of an overlay label that reads "Generating Report".
class ReportLabelPaints : public QObject
{
public:
    int count = 0;

protected:
    // Counts paints of a "Generating Report" label that has a ProgressOverlay among its ancestors.
    // It always returns false so every paint still happens.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *label = qobject_cast<QLabel *>(watched);
        if (event->type() != QEvent::Paint || !label || label->text() != QStringLiteral("Generating Report"))
            return false;
        for (const QWidget *w = label; w; w = w->parentWidget()) {
            if (qobject_cast<const ProgressOverlay *>(w)) {
                ++count;
                break;
            }
        }
        return false;
    }
};

TEST_F(RenameBatchWindowTest, OverlayShowsGeneratingReportOnScreenBeforeTheLogIsMade)
{
    showWindow();
    listReady({"a", "b"});
    // With no grace time the overlay shows at once. The paint count taken when the log modal
    // appears must be at least 1.
    files()->setRenameGraceTime(0);
    ReportLabelPaints paints;
    qApp->installEventFilter(&paints);
    int paintsBeforeLog = 0;
    modals.beforeAnswer = [&](QWidget *modal) {
        if (qobject_cast<RenamingLogWindowController *>(modal))
            paintsBeforeLog = paints.count;
    };
    ASSERT_TRUE(renameAndWait());
    qApp->removeEventFilter(&paints);
    EXPECT_EQ(events, (QStringList{"off", "log", "update", "on"}));
    EXPECT_GE(paintsBeforeLog, 1);
}

TEST_F(RenameBatchWindowTest, HistoryThatCannotRecordIsToldOnceAfterTheLog)
{
    listReady({"a", "b", "c"});
    // Root writes read-only files anyway: the connection refuses writes instead.
    ASSERT_EQ(sqlite3_exec(UndoManager::sharedManager().sqliteDatabase(), "PRAGMA query_only=1", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    ASSERT_TRUE(renameAndWait());
    EXPECT_EQ(events, (QStringList{"off", "log", "alert", "update", "on"}));
    ASSERT_EQ(modals.alerts.size(), 1);
    EXPECT_TRUE(modals.alerts[0].startsWith("Some renames cannot be reversed from the history."));
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a-new.txt", "b-new.txt", "c-new.txt"}));
    EXPECT_TRUE(modals.logs[0].contains("Successfully renamed:"));
}

TEST_F(RenameBatchWindowTest, ClosingTheWindowDuringABatchWaitsForTheCurrentItemAndShowsNoLog)
{
    showWindow();
    listReady({"a", "b", "c"});
    // The close comes while move 2 is held: the window stays open, then closes once b finishes. c
    // is not renamed and no log is shown.
    gateMove(2);
    QSignalSpy finished(files(), &FilesTableViewController::renameFinished);
    files()->renameAll();
    ASSERT_TRUE(gate.entered.tryAcquire(1, 30000));
    window->close();
    QTest::qWait(50);
    EXPECT_TRUE(window->isVisible());
    gate.proceed.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 30000));

    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(modals.logs.isEmpty());
    EXPECT_EQ(events.last(), "on");
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a-new.txt", "b-new.txt", "c.txt"}));
}

TEST_F(RenameBatchWindowTest, WindowDestroyedDuringABatchLetsTheCurrentItemFinish)
{
    listReady({"a", "b"});
    gateMove(1);
    files()->renameAll();
    ASSERT_TRUE(gate.entered.tryAcquire(1, 30000));
    // The gate is opened from a timer 50 ms later, not right away, and the window is destroyed
    // with move 1 still held. Afterwards a is renamed, b is untouched, and no log appeared.
    QTimer::singleShot(50, [this] { gate.proceed.release(); });
    window.reset();
    EXPECT_TRUE(modals.logs.isEmpty());
    EXPECT_EQ(treeEntries(tree.path()), (QStringList{"a-new.txt", "b.txt"}));
}

} // namespace
} // namespace quillon::testing
