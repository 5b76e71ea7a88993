/*
 * Wires a toolbar's actions, found by object name, to the add and rename handlers. It also inserts
 * an add-mode combo box and keeps every item's enabled state in step with two switches. The add
 * buttons go through the replaceable openPanel_ function, by default a Qt file dialog. That dialog
 * remembers its folder, turns chosen paths into URLs and refuses paths whose shown names cannot be
 * mapped back. Accepted URLs are appended to the end of the files table. awakeFromNib needs the
 * toolbar set first; without it nothing is wired.
 */
#include "mainwindow/ToolbarController.h"

#include "mainwindow/AppIcons.h"
#include "mainwindow/FilesTableViewController.h"
#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"
#include "platform/UserDefaults.h"
#include "util/KVFileUtil.h"
#include "util/widgets/KVAlert.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QToolBar>
#include <QTreeView>

namespace quillon {

// The standard Qt dialog is the default panel; setOpenPanel can replace it.
ToolbarController::ToolbarController(QObject *parent) : QObject(parent), openPanel_(&showStandardOpenPanel)
{
}

void ToolbarController::setToolBar(QToolBar *toolBar)
{
    toolBar_ = toolBar;
}

QAction *ToolbarController::itemWithIdentifier(const QString &identifier) const
{
    // toolBar_ is a QPointer, so an unset or destroyed toolbar means no item.
    if (!toolBar_)
        return nullptr;
    // The first action with the name wins; later duplicates are never found.
    for (QAction *action : toolBar_->actions()) {
        if (action->objectName() == identifier)
            return action;
    }
    return nullptr;
}

void ToolbarController::awakeFromNib()
{
    if (!toolBar_)
        return;
    for (QAction *action : toolBar_->actions()) {
        // Icons already set are kept; only actions without one get the app icon for their name.
        if (action->icon().isNull())
            action->setIcon(AppIcons::toolbarItemIcon(action->objectName()));
    }
    if (QAction *add = itemWithIdentifier(QString::fromLatin1(kAddFilesItemIdentifier)))
        connect(add, &QAction::triggered, this, &ToolbarController::didClickAddItemsBtn);
    QAction *addFolder = itemWithIdentifier(QString::fromLatin1(kAddFolderItemIdentifier));
    if (addFolder)
        connect(addFolder, &QAction::triggered, this, &ToolbarController::didClickAddFolderBtn);
    QAction *rename = itemWithIdentifier(QString::fromLatin1(kRenameItemIdentifier));
    if (rename)
        connect(rename, &QAction::triggered, this, &ToolbarController::didClickRenameBtn);

    // The combo box is parented to the toolbar. Each title's data is its 1-based position, which
    // currentFilesAddMode passes to filesAddModeForTag; for example, "Folders Only" carries 5.
    auto *popUp = new QComboBox(toolBar_);
    popUp->setObjectName(QString::fromLatin1(kAddModeItemIdentifier));
    popUp->setToolTip(tr("How chosen folders are added"));
    const QStringList titles = {tr("Files in Folders"), tr("Files in Folders and Subfolders"),
                                tr("Files and Folders"), tr("Files and Folders, with Subfolders"),
                                tr("Folders Only")};
    for (int i = 0; i < titles.size(); ++i)
        popUp->addItem(titles[i], i + 1);
    popUp->setCurrentIndex(0);
    filesAddModePopUpButton_ = popUp;
    // The combo box goes before Rename with a separator between them, else at the end. Its
    // wrapping action gets the identifier too, so itemWithIdentifier finds it.
    QAction *popUpItem = rename ? toolBar_->insertWidget(rename, popUp) : toolBar_->addWidget(popUp);
    popUpItem->setObjectName(QString::fromLatin1(kAddModeItemIdentifier));
    if (rename)
        toolBar_->insertSeparator(rename);
    // Applies the current switches to the new items at once.
    validateVisibleItems();
}

void ToolbarController::didClickAddItemsBtn()
{
    openFilePanel(FilesOnly);
}

void ToolbarController::didClickAddFolderBtn()
{
    openFilePanel(FoldersOnly);
}

void ToolbarController::didClickRenameBtn()
{
    // Does nothing when no files table is set or it has been destroyed.
    if (filesTableViewController_)
        filesTableViewController_->renameAll();
}

void ToolbarController::openFilePanel(int kind)
{
    if (!openPanel_)
        return;
    QWidget *window = toolBar_ ? toolBar_->window() : nullptr;
    // The panel may finish after this controller is gone; the QPointer lets the callback notice
    // and drop the result.
    QPointer<ToolbarController> self(this);
    openPanel_(kind, window, [self](QList<QUrl> urls) {
        if (!self || !self->filesTableViewController_ || urls.isEmpty())
            return;
        FilesTableViewController *files = self->filesTableViewController_;
        // The table's current count is the insertion index, so new items go after the last file.
        files->addFilesOrFolders(urls, files->files().size());
    });
}

void ToolbarController::showStandardOpenPanel(int kind, QWidget *window, std::function<void(QList<QUrl>)> done)
{
    // Qt's own dialog: the native one cannot choose several folders.
    auto *panel = new QFileDialog(window);
    // The dialog deletes itself once closed, so nothing here owns it after open().
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setOption(QFileDialog::ReadOnly, true);
    panel->setLabelText(QFileDialog::Accept, tr("Add"));
    panel->setWindowTitle(openPanelTitle(kind));
    panel->setDirectory(openPanelDirectory());
    // Window-modal and shown with open(), so this call returns at once and the result arrives
    // through finished.
    panel->setWindowModality(Qt::WindowModal);
    if (kind == FilesOnly) {
        panel->setFileMode(QFileDialog::ExistingFiles);
    } else {
        // A FilesAndFolders panel keeps ExistingFiles mode with folders visible; only FoldersOnly
        // switches to Directory mode and shows folders alone.
        panel->setFileMode(kind == FoldersOnly ? QFileDialog::Directory : QFileDialog::ExistingFiles);
        panel->setOption(QFileDialog::ShowDirsOnly, kind == FoldersOnly);
        // Let the views select several folders at once.
        for (QAbstractItemView *view : panel->findChildren<QAbstractItemView *>()) {
            // Extended selection lets several entries be picked with Shift or Ctrl.
            if (qobject_cast<QListView *>(view) || qobject_cast<QTreeView *>(view))
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    }
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, done = std::move(done)](int result) {
        // A cancelled panel stores nothing and never calls done.
        if (result != QDialog::Accepted)
            return;
        // The folder is stored only on acceptance, so openPanelDirectory reopens where the user
        // last confirmed.
        UserDefaults::standard().setValue(QString::fromLatin1(kOpenPanelDirectoryKey),
                                          panel->directory().absolutePath());
        QStringList refused;
        const QList<QUrl> urls = urlsForChosenPaths(panel->selectedFiles(), &refused);
        if (!refused.isEmpty()) {
            // One refused path is named by its file name; several are counted through the %n
            // plural form. All of them are listed in the alert's detail.
            const QString message = refused.size() == 1
                ? tr("\"%1\" was not added: its name is not valid UTF-8, and another item in its folder shows "
                     "the same name.").arg(path::lastPathComponent(refused.first()))
                : tr("%n items were not added: their names are not valid UTF-8, and other items in their folders "
                     "show the same names.", nullptr, int(refused.size()));
            KVAlert::showError(message, tr("Add the folder that holds them instead: its contents are listed by "
                                           "their true names.\n\n") + refused.join(u'\n'));
        }
        // done runs even when every path was refused, with an empty list, which openFilePanel's
        // callback ignores.
        done(urls);
    });
    panel->open();
}

QList<QUrl> ToolbarController::urlsForChosenPaths(const QStringList &paths, QStringList *refused)
{
    QList<QUrl> urls;
    for (const QString &path : paths) {
        // pathForShownPath maps the dialog's decoded path back to a real one; with ValidOnly a
        // path it cannot map gives nothing.
        if (const std::optional<QString> found = pathForShownPath(path, ShownNames::ValidOnly))
            urls.append(fileUrlForPath(*found));
        else if (refused)
            refused->append(path);
    }
    return urls;
}

QString ToolbarController::openPanelDirectory()
{
    const QString last = UserDefaults::standard().stringValue(QString::fromLatin1(kOpenPanelDirectoryKey));
    // The dialog reads its folder through Qt's decoding: a path holding
    // stray bytes would open another folder.
    if (!last.isEmpty() && !fileNameHasEscapes(last) && fileNameIsFaithful(last) && KVFileUtil::folderExists(last))
        return last;
    return QDir::homePath();
}

QString ToolbarController::openPanelTitle(int kind)
{
    switch (kind) {
    case FilesOnly:
        return tr("Choose Files to Add");
    case FoldersOnly:
        return tr("Choose Folders to Add");
    // Any kind other than the two named, FilesAndFolders included, gets the combined title.
    default:
        return tr("Choose Files and Folders to Add");
    }
}

FilesAddMode ToolbarController::currentFilesAddMode() const
{
    // Before awakeFromNib, or after the combo box is destroyed, the first mode is reported.
    if (!filesAddModePopUpButton_)
        return FilesAddMode::FilesInFolders;
    return filesAddModeForTag(filesAddModePopUpButton_->currentData().toLongLong());
}

bool ToolbarController::validateToolbarItem(const QAction *item) const
{
    // Rename needs both switches; every other item follows the toolbar switch alone.
    if (item && item->objectName() == QLatin1String(kRenameItemIdentifier))
        return isToolbarEnabled_ && isRenameBtnEnabled_;
    return isToolbarEnabled_;
}

void ToolbarController::validateVisibleItems()
{
    if (!toolBar_)
        return;
    for (QAction *action : toolBar_->actions()) {
        // Separators are left as they are.
        if (!action->isSeparator())
            action->setEnabled(validateToolbarItem(action));
    }
    // The combo box widget itself follows only the toolbar switch.
    if (filesAddModePopUpButton_)
        filesAddModePopUpButton_->setEnabled(isToolbarEnabled_);
}

void ToolbarController::setIsToolbarEnabled(bool enabled)
{
    isToolbarEnabled_ = enabled;
    // Each setter revalidates at once, so the items never lag behind the switch.
    validateVisibleItems();
}

void ToolbarController::setIsRenameBtnEnabled(bool enabled)
{
    isRenameBtnEnabled_ = enabled;
    validateVisibleItems();
}

} // namespace quillon
