/*
 * Keeps the list of items shown in the file table and runs two batches over it behind a progress
 * overlay: adding URLs and renaming. A batch starts on the main thread, which turns user
 * interaction off, marks the list as owned by the worker and builds the overlay. The overlay's
 * worker then collects or renames and posts its result back with a queued call, where the list is
 * changed, the table reloaded keeping the selected row number, the list released and interaction
 * turned back on. Selection feeds the metadata table, the delegate and the preview image, while
 * sorting, deleting and drag reordering end in a reload and a didUpdateFilesList to the delegate.
 */
#include "mainwindow/FilesTableViewController.h"

#include "history/RenameWorker.h"
#include "history/widgets/BatchProgressOverlay.h"
#include "history/widgets/RenamingLogWindowController.h"
#include "mainwindow/FilesAdder.h"
#include "mainwindow/FilesTableModel.h"
#include "mainwindow/MetaDataTableViewController.h"
#include "mainwindow/ToolbarController.h"
#include "platform/FileNameCodec.h"
#include "platform/NotificationCenter.h"
#include "platform/PathUtil.h"
#include "platform/ReadOnlyFile.h"
#include "util/widgets/CutTextToolTips.h"
#include "util/widgets/KVAlert.h"
#include "util/widgets/KVTableViewUtil.h"
#include "util/widgets/KVWindowUtil.h"
#include "util/widgets/ProgressOverlayCloseButton.h"

#include <QFileIconProvider>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>

namespace quillon {

namespace {

// Side in pixels of the square box that preview images are scaled into and icons are drawn at.
constexpr int kPreviewSize = 114;

void postNotification(const char *name)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name));
}

} // namespace

FilesTableViewController::FilesTableViewController(QObject *parent) : QObject(parent)
{
    // The model reads files_ through a reference, so every change to files_ must be followed by
    // model_->reload() (here through reloadKeepingRow) before the view shows it.
    model_ = new FilesTableModel(files_, this);
}

FilesTableViewController::~FilesTableViewController()
{
    // A worker still running reads this object: let it stop first.
    if (isBatchRunning()) {
        requestStop();
        // Waits at most 60000 ms for the worker to return.
        if (progressHud_)
            progressHud_->waitForWorker(60000);
    }
    // The overlay may outlive this object, so its call-backs are cut off here.
    if (progressHud_)
        progressHud_->setDelegate(nullptr);
}

void FilesTableViewController::setTableView(MyCustomTableView *tableView)
{
    tableView_ = tableView;
    // A null view leaves the controller without a table; the set-up below needs a real one.
    if (!tableView)
        return;
    tableView->setTag(kTableTag);
    tableView->setModel(model_);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableView->setDragDropHandler(this);
    tableView->verticalHeader()->hide();
    tableView->setShowGrid(false);
    tableView->setWordWrap(false);
    tableView->setIconSize(QSize(16, 16));
    CutTextToolTips::installOnItemView(tableView);
    // Muted while reloadKeepingRow reselects a row, so a reload does not count as the user
    // choosing a file.
    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!selectionSignalsMuted_)
            selectionDidChange();
    });
    QHeaderView *header = tableView->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 shows no indicator: the list starts in the order items were added.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder order) {
        // clearSortIndicator also emits this with -1; ignoring it keeps clearing from starting a
        // sort.
        if (section < 0)
            return;
        // Any section other than the new-name column sorts by the current name.
        sortDescriptorsDidChange(section == FilesTableModel::NewNameColumn ? filesorting::Column::NewName
                                                                            : filesorting::Column::CurrentName,
                                 order == Qt::AscendingOrder);
    });
}

void FilesTableViewController::setMetaDataTableViewController(MetaDataTableViewController *controller)
{
    metaDataTableViewController_ = controller;
}

void FilesTableViewController::awakeFromNib()
{
    if (metaDataTableViewController_)
        metaDataTableViewController_->setDelegate(this);
    if (tableView_)
        KVTableViewUtil::autoResizeColumnsEqually(tableView_);
    // No path yet, so the preview shows the generic file icon.
    updateFilePreviewImage(std::nullopt);
}

// ---- adding --------------------------------------------------------------

void FilesTableViewController::addFilesOrFolders(const QList<QUrl> &urls, qint64 insertionIndex)
{
    // A second add while a batch runs is dropped without notice.
    if (isBatchRunning())
        return;
    postNotification(notifications::kUserInteractionDisabled);
    // Stays set until insertNewFiles or the failed-collect path calls releaseFilesList on the main
    // thread.
    filesListOwnedByWorker_ = true;
    addFilesOrFoldersCancelFlag_ = false;
    stopRequested_ = false;
    // The add overlay waits addGraceTime_ seconds (1.5 by default) before showing, so short adds
    // never flash it.
    ProgressOverlay *hud = makeBatchOverlay(addGraceTime_);
    // The worker lambda gets its own copy of the URLs and index.
    const AddRequest request{urls, insertionIndex, hud};
    hud->showWhileExecuting([this, request] { fetchUrlsAndAddFiles(request); }, true);
}

ProgressOverlay *FilesTableViewController::makeBatchOverlay(double graceTime)
{
    // Host order: the set overlay host, else the main window's central widget, else the table's
    // window, else no parent.
    QWidget *host = overlayHost_.data();
    if (!host) {
        QMainWindow *window = KVWindowUtil::appWindow();
        host = window ? window->centralWidget() : (tableView_ ? tableView_->window() : nullptr);
    }
    auto *hud = new ProgressOverlay(host);
    // progressHud_ is a QPointer, so it turns null once the overlay is destroyed and
    // isBatchRunning then returns false.
    progressHud_ = hud;
    hud->setLabelText(tr("Loading"));
    hud->setDelegate(this);
    hud->setMinSize(QSize(160, 160));
    hud->setGraceTime(graceTime);
    ProgressOverlayCloseButton::addCloseButton(hud);
    return hud;
}

FilesAddMode FilesTableViewController::readAddModeOnMainThread()
{
    ToolbarController *toolbar = nullptr;
    // Used when there is no toolbar.
    FilesAddMode mode = FilesAddMode::FilesInFolders;
    // The pointer itself is read on the main thread too.
    auto read = [this, &toolbar, &mode] {
        toolbar = toolbarController_.data();
        if (toolbar)
            mode = toolbar->currentFilesAddMode();
    };
    // A blocking queued call from the main thread to itself would deadlock, so on the main thread
    // the read runs directly.
    if (QThread::currentThread() == thread())
        read();
    else
        QMetaObject::invokeMethod(this, read, Qt::BlockingQueuedConnection);
    return mode;
}

void FilesTableViewController::switchProgressToAddingFiles(ProgressOverlay *hud)
{
    if (hud) {
        hud->setProgress(0);
        hud->setLabelText(tr("Adding files..."));
        hud->setMode(ProgressOverlay::Mode::Determinate);
    }
}

// Runs on the overlay's worker; the list is changed only later, in insertNewFiles on the main
// thread.
void FilesTableViewController::fetchUrlsAndAddFiles(const AddRequest &request)
{
    const FilesAddMode mode = readAddModeOnMainThread();
    // The list is ours to read: the interface is off while this runs.
    const QSet<QString> listed = FilesAdder::urlKeys(files_);
    ProgressOverlay *hud = request.hud;

    FilesAdder::Progress progress;
    progress.switchToAddingFiles = [hud] { switchProgressToAddingFiles(hud); };
    progress.setProgress = [hud](float fraction) {
        if (hud)
            hud->setProgress(fraction);
    };
    // The adder is given the add cancel flag, which the overlay's close button sets.
    std::optional<FileList> found =
        FilesAdder(addFilesOrFoldersCancelFlag_).collect(request.urls, mode, listed, progress);
    // No list came back: interaction is turned on from here, while the release and addFinished(-1)
    // run on the main thread; -1 tells this apart from an add that found nothing (0).
    if (!found) {
        postNotification(notifications::kUserInteractionEnabled);
        QMetaObject::invokeMethod(this, [this] {
            releaseFilesList();
            Q_EMIT addFinished(-1);
        }, Qt::QueuedConnection);
        return;
    }
    const qint64 index = request.insertionIndex;
    // The found items are moved into the queued call, so the worker keeps no copy.
    QMetaObject::invokeMethod(
        this, [this, items = std::move(*found), index]() mutable { insertNewFiles(std::move(items), index); },
        Qt::QueuedConnection);
}

void FilesTableViewController::insertNewFiles(FileList newFiles, qint64 insertionIndex)
{
    // The index is clamped: with 5 items, -1 gives 0 and 99 gives 5, an append.
    const qsizetype at = qBound<qsizetype>(0, qsizetype(insertionIndex), files_.size());
    const int added = int(newFiles.size());
    if (!newFiles.isEmpty()) {
        // Rebuilt as before, new, after: [a,b,c] with [x,y] at 1 becomes [a,x,y,b,c].
        FileList merged;
        merged.reserve(files_.size() + newFiles.size());
        merged.append(files_.mid(0, at));
        merged.append(std::move(newFiles));
        merged.append(files_.mid(at));
        files_ = std::move(merged);
        // New items sit where they were put, not in the header's order.
        clearSortIndicator();
    }
    // The row number is kept, not the item: inserting above it moves the selection to another
    // item.
    reloadKeepingRow(selectedRow());
    // Released before the delegate is told, so a preview pass it starts finds the list free.
    releaseFilesList();
    if (delegate_)
        delegate_->didUpdateFilesList();
    postNotification(notifications::kUserInteractionEnabled);
    Q_EMIT addFinished(added);
}

void FilesTableViewController::hudCloseButtonClicked()
{
    // Both flags are set; each batch only reads its own.
    addFilesOrFoldersCancelFlag_ = true;
    renameFilesOrFoldersCancelFlag_ = true;
}

void FilesTableViewController::hudWasHidden(ProgressOverlay *hud)
{
    ProgressOverlay::dispose(hud, progressHud_);
}

void FilesTableViewController::releaseFilesList()
{
    filesListOwnedByWorker_ = false;
    Q_EMIT filesListReleased();
}

bool FilesTableViewController::isBatchRunning() const
{
    // False when there is no overlay.
    return progressHud_ && progressHud_->isWorkerRunning();
}

void FilesTableViewController::requestStop()
{
    // completeRenameBatch reads this to skip the report window and the alert.
    stopRequested_ = true;
    hudCloseButtonClicked();
}

bool FilesTableViewController::waitForBatch(int timeoutMs)
{
    // True at once when there is no overlay.
    return !progressHud_ || progressHud_->waitForWorker(timeoutMs);
}

void FilesTableViewController::renameAll()
{
    // Unlike an add, a rename also waits while a worker still owns the list.
    if (isBatchRunning() || filesListOwnedByWorker_)
        return;
    // Also runs a pass still owed (the rule list flushes on this notice).
    postNotification(notifications::kUserInteractionDisabled);
    filesListOwnedByWorker_ = true;
    renameFilesOrFoldersCancelFlag_ = false;
    stopRequested_ = false;
    ProgressOverlay *hud = makeBatchOverlay(renameGraceTime_);
    hud->showWhileExecuting([this, hud] { renamePossibleFilesOrFolders(hud); }, true);
}

void FilesTableViewController::renamePossibleFilesOrFolders(ProgressOverlay *hud)
{
    // A set factory supplies the worker; otherwise a plain RenameWorker is used.
    std::unique_ptr<RenameWorker> worker =
        renameWorkerFactory_ ? renameWorkerFactory_() : std::make_unique<RenameWorker>();
    // The list is ours alone until the completion hands it back.
    RenameBatch::Outcome outcome = RenameBatch::renamePossibleFilesOrFolders(
        files_, *worker, renameFilesOrFoldersCancelFlag_, progressOnOverlay(hud, tr("Renaming files...")));
    QMetaObject::invokeMethod(
        this, [this, outcome = std::move(outcome), hud = QPointer<ProgressOverlay>(hud)] {
            completeRenameBatch(outcome, hud);
        }, Qt::QueuedConnection);
}

void FilesTableViewController::completeRenameBatch(const RenameBatch::Outcome &outcome, ProgressOverlay *hud)
{
    // Nothing was renamed, so there is no reload and no delegate notice, only the list's release.
    if (outcome.cancelledBeforeLoop) {
        releaseFilesList();
        postNotification(notifications::kUserInteractionEnabled);
        Q_EMIT renameFinished();
        return;
    }
    // Closing the window asked the batch to stop: no window opens now.
    const bool interactive = !stopRequested_;
    if (outcome.report && interactive) {
        QWidget *parent = tableView_ ? tableView_->window() : nullptr;
        // The overlay's "Generating Report" is on screen while the log is made.
        if (hud && hud->isVisible())
            hud->repaint();
        // runModal blocks in a nested event loop until the log window closes; the overlay is
        // hidden first so it does not cover it.
        RenamingLogWindowController log(outcome.started, parent);
        log.writeReportWithFilesArray(files_);
        if (hud)
            hud->hide(true);
        log.runModal();
    }
    // Shown only in interactive runs, like the report.
    if (outcome.historyWriteFailed && interactive) {
        KVAlert::showError(tr("Some renames cannot be reversed from the history."),
                           tr("The history database could not record them, so the history window will not "
                              "list them. The files themselves were renamed."));
    }

    // Removal is by object identity: the set holds the raw pointers of removalList and removeIf
    // drops each list entry pointing at one of them.
    if (!outcome.removalList.isEmpty()) {
        QSet<const File *> removed;
        for (const FilePtr &file : outcome.removalList)
            removed.insert(file.get());
        files_.removeIf([&removed](const FilePtr &file) { return removed.contains(file.get()); });
    }
    reloadKeepingRow(selectedRow());
    releaseFilesList();
    if (delegate_)
        delegate_->didUpdateFilesList();
    postNotification(notifications::kUserInteractionEnabled);
    Q_EMIT renameFinished();
}

// ---- table and selection -------------------------------------------------

int FilesTableViewController::selectedRow() const
{
    const QList<int> rows = selectedRows();
    // The highest selected row: with rows 2, 5 and 7 selected this is 7; -1 when none is.
    return rows.isEmpty() ? -1 : rows.last();
}

QList<int> FilesTableViewController::selectedRows() const
{
    // Empty when there is no view or selection model.
    QList<int> rows;
    if (!tableView_ || !tableView_->selectionModel())
        return rows;
    for (const QModelIndex &index : tableView_->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model lists rows in selection order, so they are sorted ascending here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void FilesTableViewController::selectRow(int row)
{
    if (!tableView_)
        return;
    tableView_->selectRow(row);
}

void FilesTableViewController::reloadKeepingRow(int row)
{
    selectionSignalsMuted_ = true;
    model_->reload();
    // A row that is -1 or past the end after a removal selects nothing.
    if (tableView_ && row >= 0 && row < files_.size()) {
        const QModelIndex index = model_->index(row, 0);
        tableView_->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
        // Moves the current index without changing the selection just made.
        tableView_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    selectionSignalsMuted_ = false;
}

void FilesTableViewController::updateFiles()
{
    reloadKeepingRow(selectedRow());
}

void FilesTableViewController::selectionDidChange()
{
    showSelectionDetails(true);
}

void FilesTableViewController::showSelectionDetails(bool tellDelegate)
{
    const QList<int> rows = selectedRows();
    // Exactly one row; the bound check guards against a selection left over from a longer list.
    if (rows.size() == 1 && rows.first() < files_.size()) {
        const FilePtr file = files_[rows.first()];
        if (metaDataTableViewController_)
            metaDataTableViewController_->updateMetaDataTableView(file->meta());
        if (tellDelegate && delegate_)
            delegate_->didSelectFile(file);
        updateFilePreviewImage(file->resourceUrlPath());
        return;
    }
    // No row or several rows: the metadata table and the preview are cleared.
    if (metaDataTableViewController_)
        metaDataTableViewController_->updateMetaDataTableView(std::nullopt);
    updateFilePreviewImage(std::nullopt);
}

void FilesTableViewController::deleteSelected()
{
    const QList<int> rows = selectedRows();
    // Removed from the highest row down, so earlier removals do not shift later indices: rows 1
    // and 3 remove 3, then 1.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < files_.size())
            files_.removeAt(*it);
    }
    // Nothing is reselected, and the delegate is not told of a selection.
    reloadKeepingRow(-1);
    showSelectionDetails(false);
    if (delegate_)
        delegate_->didUpdateFilesList();
}

QPixmap FilesTableViewController::previewImageFor(const std::optional<QString> &path)
{
    // A function-local static, built on first use and shared by every call.
    static QFileIconProvider provider;
    if (path) {
        struct stat st;
        const QByteArray encoded = fileNameEncode(*path);
        // stat runs on the encoded bytes, the same form the file is opened by.
        const bool exists = ::stat(encoded.constData(), &st) == 0;
        // Only regular files are read: opening a FIFO would block. The file
        // is opened by its bytes, as Qt's open would miss a name that is not UTF-8.
        QFile file;
        if (exists && S_ISREG(st.st_mode) && openRegularFileForReading(file, *path)) {
            // The lowercased extension is the format hint: "photo.JPG" gives "jpg".
            QImageReader reader(&file, path::pathExtension(*path).toLower().toLatin1());
            const QSize size = reader.size();
            if (reader.canRead() && size.isValid()) {
                // Scaled to fit 114 by 114 keeping the aspect: 1000 by 500 reads as 114 by 57.
                reader.setScaledSize(size.scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatio));
                const QImage image = reader.read();
                if (!image.isNull())
                    return QPixmap::fromImage(image);
            }
        }
        // An existing path that is no readable image gets its type's icon, the folder icon for
        // directories.
        if (exists) {
            const QIcon icon = FilesTableModel::iconFor(*path, S_ISDIR(st.st_mode));
            const QPixmap pixmap = icon.pixmap(kPreviewSize, kPreviewSize);
            if (!pixmap.isNull())
                return pixmap;
        }
    }
    // Reached with no path, a missing path or an icon with no pixmap.
    return provider.icon(QFileIconProvider::File).pixmap(kPreviewSize, kPreviewSize);
}

void FilesTableViewController::updateFilePreviewImage(const std::optional<QString> &path)
{
    if (!filePreviewImageView_)
        return;
    filePreviewImageView_->setPixmap(previewImageFor(path));
}

// ---- sorting -------------------------------------------------------------

void FilesTableViewController::sortDescriptorsDidChange(filesorting::Column column, bool ascending)
{
    // Sorting by new name reads what the last pass wrote, so the delegate may run a pass still
    // owed first.
    if (column == filesorting::Column::NewName && delegate_)
        delegate_->willReadPreviewResults();
    sortKeepingSelectedRow([&] { filesorting::sortByColumn(files_, column, ascending); });
}

void FilesTableViewController::shouldSortFilesByMetaKey(const QString &key)
{
    // A metadata key has no header column, so no indicator matches the new order.
    clearSortIndicator();
    sortKeepingSelectedRow([&] { filesorting::sortByMetaKey(files_, key); });
}

void FilesTableViewController::clearSortIndicator()
{
    if (tableView_)
        tableView_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void FilesTableViewController::sortKeepingSelectedRow(const std::function<void()> &sort)
{
    // The selection keeps its row number, not its item.
    const int row = selectedRow();
    sort();
    reloadKeepingRow(row);
    if (delegate_)
        delegate_->didUpdateFilesList();
    // The item now at the kept row is reported as selected: with row 2 selected, whatever sorts
    // into row 2 becomes the selected file.
    if (row >= 0 && row < files_.size()) {
        if (delegate_)
            delegate_->didSelectFile(files_[row]);
        showSelectionDetails(false);
    }
}

// ---- drag and drop -------------------------------------------------------

QMimeData *FilesTableViewController::mimeDataForRows(const QList<int> &rows)
{
    // Carries row numbers only; the items themselves are kept in drag_ by dragWillBegin.
    return RowDrag<FilePtr>::rowNumbersMimeData(kFileRowType, rows);
}

void FilesTableViewController::dragWillBegin(const QList<int> &rows)
{
    // Remembers the dragged items, so the reorder finds them by item even after rows shift.
    drag_.begin(rows, files_);
}

void FilesTableViewController::dragEnded()
{
    drag_.end();
}

Qt::DropAction FilesTableViewController::validateDrop(const QMimeData *data, Qt::DropActions sourceActions,
                                                      int row, bool onRow)
{
    Q_UNUSED(sourceActions);
    // Drops onto a row are refused, only drops between rows count, and none at all while
    // dragListener_ is off.
    if (!dragListener_ || onRow || !data)
        return Qt::IgnoreAction;
    // A row drag from this table may move; anything else is accepted only as URLs to copy.
    if (drag_.items() && data->hasFormat(QString::fromLatin1(kFileRowType)))
        return drag_.acceptsMoveTo(row) ? Qt::MoveAction : Qt::IgnoreAction;
    return data->hasUrls() ? Qt::CopyAction : Qt::IgnoreAction;
}

bool FilesTableViewController::acceptDrop(const QMimeData *data, Qt::DropActions sourceActions, int row,
                                          bool onRow)
{
    Q_UNUSED(onRow);
    // A drag from this table reorders unless the source offers copy alone; every other drop
    // inserts URLs. The drop is always reported as taken.
    if (drag_.items() && sourceActions != Qt::DropActions(Qt::CopyAction))
        performDragReorderWithDragInfo(row);
    else
        performInsertWithDragInfo(data, row);
    return true;
}

void FilesTableViewController::performDragReorderWithDragInfo(int row)
{
    if (!drag_.items())
        return;
    // Copied so the loop is not affected if the drag ends meanwhile.
    const FileList dragged = *drag_.items();
    // Each dragged item is taken out and put back at the target moveTarget computes from its old
    // row, the drop row and its place k among the dragged; items no longer listed are skipped.
    for (qsizetype k = 0; k < dragged.size(); ++k) {
        const qsizetype from = indexOfFile(files_, dragged[k].get());
        if (from < 0)
            continue;
        files_.removeAt(from);
        const qsizetype to = RowDrag<FilePtr>::moveTarget(from, row, k);
        files_.insert(qBound<qsizetype>(0, to, files_.size()), dragged[k]);
    }
    clearSortIndicator();
    reloadKeepingRow(-1);
    showSelectionDetails(false);
    if (delegate_)
        delegate_->didUpdateFilesList();
}

void FilesTableViewController::performInsertWithDragInfo(const QMimeData *data, int row)
{
    QList<QUrl> urls;
    if (data) {
        // Only local file URLs are kept; the rest are dropped.
        for (const QUrl &url : data->urls()) {
            if (url.isLocalFile())
                urls.append(url);
        }
    }
    addFilesOrFolders(urls, row);
}

} // namespace quillon
