#pragma once

#include "history/HistoryReversal.h"
#include "history/UndoRecord.h"
#include "platform/widgets/ProgressOverlay.h"

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QTableView;

namespace Ui {
class UndoManager;
}

namespace quillon {

class RenameWorker;
class UndoManager;
class UndoRecordsTableModel;

// The history window ("UndoManager"): the newest rows of the rename
// history, ticked by its buttons, deleted from the history, or reversed on
// a worker thread behind a progress overlay. Runs application-modal.
class UndoManagerWindowController : public QDialog, public ProgressOverlayDelegate
{
    Q_OBJECT

public:
    using RenameWorkerFactory = std::function<std::unique_ptr<RenameWorker>()>;

    // Over UndoManager::sharedManager().
    explicit UndoManagerWindowController(QWidget *parent = nullptr);
    UndoManagerWindowController(UndoManager &store, QWidget *parent = nullptr);
    ~UndoManagerWindowController() override;

    const QList<UndoRecordPtr> &undoRecords() const;
    QTableView *tableView() const;
    ProgressOverlay *progressHud() const { return progressHud_; }
    std::atomic<bool> &reverseFilesOrFoldersCancelFlag() { return reverseFilesOrFoldersCancelFlag_; }
    // The worker each reversal moves its items with (a plain one by default).
    void setRenameWorkerFactory(RenameWorkerFactory factory) { renameWorkerFactory_ = std::move(factory); }

    // Shows the window application-modal until it closes.
    void runModal();

    // Reads the rows again; every tick is cleared.
    void loadData();
    void selectLastRenamedFilesBtnClicked();
    void markSelectedBtnClicked();
    void clearSelectedBtnClicked();
    // Removes the highlighted rows from the history without asking; the
    // items on disk are not touched.
    void deleteSelectedBtnClicked();
    void removeRecordArrayFromDb(const QList<UndoRecordPtr> &records);
    void reverseSelectedBtnClicked();

    bool isReversalRunning() const;

    // ProgressOverlayDelegate
    void hudCloseButtonClicked() override;
    void hudWasHidden(ProgressOverlay *hud) override;

    // While a reversal runs the window stays open: closing asks the
    // reversal to stop after its current item and closes once it has ended.
    void done(int result) override;

Q_SIGNALS:
    // A reversal has ended and the rows are read again (or, when it was
    // cancelled before its first row, the interface is on again).
    void reversalFinished();

private:
    void windowDidLoad();
    QList<UndoRecordPtr> highlightedRecords() const;
    void reverseSelectedFilesOrFolders(ProgressOverlay *hud, const QList<UndoRecordPtr> &records);
    void completeReversal(const HistoryReversal::Outcome &outcome);

    std::unique_ptr<Ui::UndoManager> ui_;
    UndoManager &store_;
    UndoRecordsTableModel *model_ = nullptr;
    QPointer<ProgressOverlay> progressHud_;
    std::atomic<bool> reverseFilesOrFoldersCancelFlag_{false};
    RenameWorkerFactory renameWorkerFactory_;
    // Closing was asked for while a reversal ran: no log, then close.
    bool closeWhenIdle_ = false;
};

} // namespace quillon
