/*
 * Runs the history window: it loads the store's newest rows into a table model, lets its buttons
 * tick or delete them, and reverses them on a worker started through a progress overlay. The
 * worker walks a copy of the row list, reads the shared cancel flag, and posts its outcome back to
 * this object's thread. There, completeReversal shows the renaming log, reloads the rows and turns
 * user input back on. Closing while a reversal runs only sets closeWhenIdle_ and the cancel flag,
 * and hudWasHidden later retries the close.
 */
#include "history/widgets/UndoManagerWindowController.h"

#include "ui_UndoManager.h"

#include "history/RenameWorker.h"
#include "history/UndoManager.h"
#include "history/widgets/BatchProgressOverlay.h"
#include "history/widgets/RenamingLogWindowController.h"
#include "history/widgets/UndoRecordsTableModel.h"
#include "platform/NotificationCenter.h"
#include "util/widgets/CutTextToolTips.h"
#include "util/widgets/KVTableViewUtil.h"
#include "util/widgets/ProgressOverlayCloseButton.h"

#include <QCoreApplication>
#include <QTimer>

namespace quillon {

namespace {

void postNotification(const char *name)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name));
}

} // namespace

UndoManagerWindowController::UndoManagerWindowController(QWidget *parent)
    : UndoManagerWindowController(UndoManager::sharedManager(), parent)
{
}

UndoManagerWindowController::UndoManagerWindowController(UndoManager &store, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::UndoManager>()), store_(store)
{
    ui_->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    // The model is a child of the dialog, so Qt deletes it with the window.
    model_ = new UndoRecordsTableModel(this);
    ui_->tableView->setModel(model_);
    CutTextToolTips::installOnItemView(ui_->tableView);
    connect(ui_->selectLastRenamedFilesBtn, &QPushButton::clicked, this,
            &UndoManagerWindowController::selectLastRenamedFilesBtnClicked);
    connect(ui_->markSelectedBtn, &QPushButton::clicked, this, &UndoManagerWindowController::markSelectedBtnClicked);
    connect(ui_->clearSelectedBtn, &QPushButton::clicked, this, &UndoManagerWindowController::clearSelectedBtnClicked);
    connect(ui_->deleteSelectedBtn, &QPushButton::clicked, this,
            &UndoManagerWindowController::deleteSelectedBtnClicked);
    connect(ui_->reverseSelectedBtn, &QPushButton::clicked, this,
            &UndoManagerWindowController::reverseSelectedBtnClicked);
    // Columns are sized and the rows read here, so the table is filled before the window first
    // shows.
    windowDidLoad();
}

UndoManagerWindowController::~UndoManagerWindowController()
{
    // The worker uses this object and the store: let it stop after its
    // current item and return first.
    if (isReversalRunning()) {
        // closeWhenIdle_ is set first, so that the queued completion delivered below skips the log
        // window and only reloads and turns input back on.
        closeWhenIdle_ = true;
        reverseFilesOrFoldersCancelFlag_ = true;
        // Waits up to 60000 ms for the worker to return after the cancel flag is set.
        progressHud_->waitForWorker(60000);
        // Its completion may still wait in the queue.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    // The overlay calls no delegate method on this object while the window is being torn down.
    if (progressHud_)
        progressHud_->setDelegate(nullptr);
}

const QList<UndoRecordPtr> &UndoManagerWindowController::undoRecords() const
{
    return model_->records();
}

QTableView *UndoManagerWindowController::tableView() const
{
    return ui_->tableView;
}

void UndoManagerWindowController::windowDidLoad()
{
    KVTableViewUtil::autoResizeColumnsEqually(ui_->tableView);
    loadData();
}

void UndoManagerWindowController::runModal()
{
    setWindowModality(Qt::ApplicationModal);
    exec();
}

void UndoManagerWindowController::loadData()
{
    // New row objects: every tick starts cleared.
    model_->setRecords(store_.allRecords());
}

QList<UndoRecordPtr> UndoManagerWindowController::highlightedRecords() const
{
    QList<UndoRecordPtr> records;
    const QList<UndoRecordPtr> &shown = model_->records();
    // Sorting the selected indexes by row gives the records in table order rather than in the
    // order they were clicked.
    QModelIndexList rows = ui_->tableView->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    for (const QModelIndex &index : rows) {
        // A selected row past the end of the model's list is skipped.
        if (index.row() < shown.size())
            records.append(shown[index.row()]);
    }
    return records;
}

void UndoManagerWindowController::selectLastRenamedFilesBtnClicked()
{
    const QList<UndoRecordPtr> &shown = model_->records();
    if (shown.isEmpty())
        return;
    // The store lists the newest batch first, so row 0 holds the newest epoch; for epochs 200,
    // 200, 150 the first two rows get ticked and the third is cleared.
    const qint64 newest = shown.first()->renameDateEpoch();
    for (const UndoRecordPtr &record : shown)
        record->setIsSelected(record->renameDateEpoch() == newest);
    model_->ticksChanged();
}

void UndoManagerWindowController::markSelectedBtnClicked()
{
    // Only highlighted rows change, and every other row keeps its tick.
    for (const UndoRecordPtr &record : highlightedRecords())
        record->setIsSelected(true);
    model_->ticksChanged();
}

void UndoManagerWindowController::clearSelectedBtnClicked()
{
    for (const UndoRecordPtr &record : highlightedRecords())
        record->setIsSelected(false);
    model_->ticksChanged();
}

void UndoManagerWindowController::deleteSelectedBtnClicked()
{
    // The reload afterwards makes the table show only what the store still holds.
    removeRecordArrayFromDb(highlightedRecords());
    loadData();
}

void UndoManagerWindowController::removeRecordArrayFromDb(const QList<UndoRecordPtr> &records)
{
    HistoryReversal::removeRecordArrayFromDb(records, store_);
}

bool UndoManagerWindowController::isReversalRunning() const
{
    // progressHud_ is a QPointer, so it reads null once the overlay is deleted, and no reversal
    // counts as running then.
    return progressHud_ && progressHud_->isWorkerRunning();
}

void UndoManagerWindowController::reverseSelectedBtnClicked()
{
    // A second click while a reversal runs is ignored.
    if (isReversalRunning())
        return;
    // Input stays off until completeReversal posts the matching enable.
    postNotification(notifications::kUserInteractionDisabled);
    // A cancelled run leaves the flag set, so each run resets it.
    reverseFilesOrFoldersCancelFlag_ = false;
    auto *hud = new ProgressOverlay(this);
    progressHud_ = hud;
    hud->setLabelText(tr("Loading"));
    hud->setDelegate(this);
    hud->setMinSize(QSize(160, 160));
    hud->setGraceTime(0);
    ProgressOverlayCloseButton::addCloseButton(hud);
    // The worker gets its own list, so a reload of the model does not change what it walks; the
    // record objects, and their ticks, are the same shared ones.
    const QList<UndoRecordPtr> records = model_->records();
    hud->showWhileExecuting([this, hud, records] { reverseSelectedFilesOrFolders(hud, records); }, true);
}

void UndoManagerWindowController::reverseSelectedFilesOrFolders(ProgressOverlay *hud,
                                                                const QList<UndoRecordPtr> &records)
{
    // The factory's worker is used when one is set, otherwise a plain worker over the same store.
    std::unique_ptr<RenameWorker> worker =
        renameWorkerFactory_ ? renameWorkerFactory_() : std::make_unique<RenameWorker>(store_);
    HistoryReversal::Outcome outcome = HistoryReversal::reverseSelectedFilesOrFolders(
        records, *worker, store_, reverseFilesOrFoldersCancelFlag_,
        progressOnOverlay(hud, tr("Reversing filenames...")));
    // The outcome is moved into a queued call, so completeReversal runs on this object's thread,
    // where widgets may be touched.
    QMetaObject::invokeMethod(
        this, [this, outcome = std::move(outcome)] { completeReversal(outcome); }, Qt::QueuedConnection);
}

void UndoManagerWindowController::completeReversal(const HistoryReversal::Outcome &outcome)
{
    // Nothing was reversed, so there is no log and no reload; only input is turned back on.
    if (outcome.cancelledBeforeLoop) {
        postNotification(notifications::kUserInteractionEnabled);
        Q_EMIT reversalFinished();
        return;
    }
    if (outcome.report && !closeWhenIdle_) {
        // The overlay's "Generating Report" is on screen while the log is made.
        if (progressHud_ && progressHud_->isVisible())
            progressHud_->repaint();
        // The log lives on this stack frame and runModal blocks until it closes, so the reload and
        // the re-enable below wait for it.
        RenamingLogWindowController log(outcome.started, this);
        log.writeReportWithFilesArray(outcome.reportList);
        if (progressHud_)
            progressHud_->hide(true);
        log.runModal();
    }
    loadData();
    postNotification(notifications::kUserInteractionEnabled);
    Q_EMIT reversalFinished();
}

void UndoManagerWindowController::hudCloseButtonClicked()
{
    // Only asks the worker to stop; the outcome still arrives through completeReversal.
    reverseFilesOrFoldersCancelFlag_ = true;
}

void UndoManagerWindowController::hudWasHidden(ProgressOverlay *hud)
{
    // When a close was deferred, it is retried on a later turn of the event loop, not inside the
    // overlay's own callback.
    ProgressOverlay::dispose(hud, progressHud_);
    if (closeWhenIdle_)
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
}

void UndoManagerWindowController::done(int result)
{
    // The close is deferred while a reversal runs: the flag stops the worker after its current
    // item, and closeWhenIdle_ makes completeReversal skip the log.
    if (isReversalRunning()) {
        closeWhenIdle_ = true;
        reverseFilesOrFoldersCancelFlag_ = true;
        return;
    }
    QDialog::done(result);
}

} // namespace quillon
