#pragma once

#include "engine/File.h"
#include "mainwindow/FileSorting.h"
#include "mainwindow/FilesAddMode.h"
#include "mainwindow/FilesTableViewControllerDelegate.h"
#include "mainwindow/MetaDataTableViewController.h"
#include "mainwindow/ToolbarController.h"
#include "mainwindow/MyCustomTableView.h"
#include "mainwindow/RowDrag.h"
#include "platform/widgets/ProgressOverlay.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <optional>

#include <QLabel>

namespace quillon {

class FilesTableModel;

// Owns the list of items to rename and serves the file table: adding on a
// worker behind the progress overlay, selection, drag and drop, removal
// and sorting.
class FilesTableViewController : public QObject,
                                 public TableDragDropHandler,
                                 public ProgressOverlayDelegate,
                                 public MetaDataTableViewControllerDelegate
{
    Q_OBJECT

public:
    static constexpr int kTableTag = 10;
    static constexpr char kFileRowType[] = "public.filerow";

    explicit FilesTableViewController(QObject *parent = nullptr);
    ~FilesTableViewController() override;

    // Outlets, set once by the main window.
    void setTableView(MyCustomTableView *tableView);
    void setToolbarController(ToolbarController *toolbar) { toolbarController_ = toolbar; }
    void setMetaDataTableViewController(MetaDataTableViewController *controller);
    void setFilePreviewImageView(QLabel *view) { filePreviewImageView_ = view; }
    // The view the progress overlay covers (the window's content).
    void setOverlayHost(QWidget *host) { overlayHost_ = host; }
    // Set-up once the outlets are in place.
    void awakeFromNib();

    MyCustomTableView *tableView() const { return tableView_; }
    const FileList &files() const { return files_; }
    // The list itself, for the preview and the rename batch while the
    // interface is off.
    FileList &mutableFiles() { return files_; }

    FilesTableViewControllerDelegate *delegate() const { return delegate_; }
    void setDelegate(FilesTableViewControllerDelegate *delegate) { delegate_ = delegate; }
    bool dragListener() const { return dragListener_; }
    void setDragListener(bool listen) { dragListener_ = listen; }

    // Adding (main thread; returns at once).
    void addFilesOrFolders(const QList<QUrl> &urls, qint64 insertionIndex);
    ProgressOverlay *progressHud() const { return progressHud_; }
    void setProgressHud(ProgressOverlay *hud) { progressHud_ = hud; }
    std::atomic<bool> &addFilesOrFoldersCancelFlag() { return addFilesOrFoldersCancelFlag_; }
    std::atomic<bool> &renameFilesOrFoldersCancelFlag() { return renameFilesOrFoldersCancelFlag_; }
    // Grace time of the add overlay, in seconds.
    void setAddGraceTime(double seconds) { addGraceTime_ = seconds; }
    // A batch runs on the overlay's worker.
    bool isBatchRunning() const;
    // From the start of a batch until its completion on the main thread the
    // worker owns the list: nothing else may change it or read it for a pass.
    bool isFilesListOwnedByWorker() const { return filesListOwnedByWorker_; }
    // Asks a running batch to stop at its next item.
    void requestStop();
    // Waits (serving the event loop) until the batch's worker has returned.
    bool waitForBatch(int timeoutMs);

    // The rename batch of the toolbar's Rename button.
    void renameAll();

    // ProgressOverlayDelegate
    void hudCloseButtonClicked() override;
    void hudWasHidden(ProgressOverlay *hud) override;

    // Table and selection.
    void updateFiles();
    void deleteSelected();
    void updateFilePreviewImage(const std::optional<QString> &path);
    int selectedRow() const;
    void selectRow(int row);
    QList<int> selectedRows() const;

    // Sorting.
    void sortDescriptorsDidChange(filesorting::Column column, bool ascending);
    void shouldSortFilesByMetaKey(const QString &key) override;
    // The header's sort indicator, once the list's order no longer follows it.
    void clearSortIndicator();

    // Drag and drop (TableDragDropHandler).
    QMimeData *mimeDataForRows(const QList<int> &rows) override;
    void dragWillBegin(const QList<int> &rows) override;
    void dragEnded() override;
    Qt::DropAction validateDrop(const QMimeData *data, Qt::DropActions sourceActions, int row,
                                bool onRow) override;
    bool acceptDrop(const QMimeData *data, Qt::DropActions sourceActions, int row, bool onRow) override;
    void performDragReorderWithDragInfo(int row);
    void performInsertWithDragInfo(const QMimeData *data, int row);
    using Range = RowDrag<FilePtr>::Range;
    Range objectRange() const { return drag_.range(); }
    const std::optional<FileList> &currentlyDraggedObjects() const { return drag_.items(); }

    // The image the preview shows for a path (114 by 114), or the
    // generic one.
    static QPixmap previewImageFor(const std::optional<QString> &path);

Q_SIGNALS:
    // The add batch has inserted its items (or ended without).
    void addFinished(int added);
    // A batch's worker has handed the list back.
    void filesListReleased();

private:
    struct AddRequest {
        QList<QUrl> urls;
        qint64 insertionIndex = 0;
        ProgressOverlay *hud = nullptr;
    };
    void fetchUrlsAndAddFiles(const AddRequest &request);
    static void switchProgressToAddingFiles(ProgressOverlay *hud);
    FilesAddMode readAddModeOnMainThread();
    void insertNewFiles(FileList newFiles, qint64 insertionIndex);
    void selectionDidChange();
    void showSelectionDetails(bool tellDelegate);
    void reloadKeepingRow(int row);
    void sortKeepingSelectedRow(const std::function<void()> &sort);

    FileList files_;
    MyCustomTableView *tableView_ = nullptr;
    FilesTableModel *model_ = nullptr;
    FilesTableViewControllerDelegate *delegate_ = nullptr;
    bool dragListener_ = true;
    RowDrag<FilePtr> drag_;
    QPointer<ToolbarController> toolbarController_;
    QPointer<MetaDataTableViewController> metaDataTableViewController_;
    QPointer<QLabel> filePreviewImageView_;
    QPointer<QWidget> overlayHost_;
    QPointer<ProgressOverlay> progressHud_;
    std::atomic<bool> addFilesOrFoldersCancelFlag_{false};
    std::atomic<bool> renameFilesOrFoldersCancelFlag_{false};
    double addGraceTime_ = 1.5;
    bool selectionSignalsMuted_ = false;
    bool filesListOwnedByWorker_ = false;
    void releaseFilesList();
};

} // namespace quillon
