#pragma once

#include "mainwindow/FilesAddMode.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QAction;
#include <QComboBox>
#include <QToolBar>
class QWidget;

namespace quillon {

class FilesTableViewController;

// Serves the main window's toolbar: the two add buttons with their open
// panel, the add-mode pop-up and the Rename button.
class ToolbarController : public QObject
{
    Q_OBJECT

public:
    static constexpr char kRenameItemIdentifier[] = "ToolbarRenameBtn";
    static constexpr char kAddFilesItemIdentifier[] = "ToolbarAddFilesBtn";
    static constexpr char kAddFolderItemIdentifier[] = "ToolbarAddFolderBtn";
    static constexpr char kAddModeItemIdentifier[] = "ToolbarAddModePopUp";

    // Kinds of the open panel.
    enum PanelKind { FilesOnly = 0, FoldersOnly = 1, FilesAndFolders = 2 };
    // Shows a panel of a kind over a window and hands the chosen URLs (in
    // the panel's order) to `done`; a cancelled panel calls nothing.
    using OpenPanel = std::function<void(int kind, QWidget *window, std::function<void(QList<QUrl>)> done)>;

    explicit ToolbarController(QObject *parent = nullptr);

    // Outlets.
    void setToolBar(QToolBar *toolBar);
    QToolBar *toolBar() const { return toolBar_; }
    void setFilesTableViewController(FilesTableViewController *controller) { filesTableViewController_ = controller; }
    QComboBox *filesAddModePopUpButton() const { return filesAddModePopUpButton_; }
    // Wires the toolbar's items (the actions named by the identifiers
    // above) and adds the add-mode pop-up after the add buttons.
    void awakeFromNib();

    void didClickAddItemsBtn();
    void didClickAddFolderBtn();
    void didClickRenameBtn();
    void openFilePanel(int kind);
    void setOpenPanel(OpenPanel panel) { openPanel_ = std::move(panel); }
    static void showStandardOpenPanel(int kind, QWidget *window, std::function<void(QList<QUrl>)> done);
    // The URLs of the paths chosen in the panel, which shows names that are
    // not UTF-8 with U+FFFD; a path that two items show alike is left out
    // and goes to `refused`.
    static QList<QUrl> urlsForChosenPaths(const QStringList &paths, QStringList *refused);
    // The panel opens in the folder it was last confirmed in (kept in the
    // user defaults under a key of its own), else in the home folder.
    static constexpr char kOpenPanelDirectoryKey[] = "openPanelDirectory";
    static QString openPanelDirectory();
    static QString openPanelTitle(int kind);

    FilesAddMode currentFilesAddMode() const;

    bool validateToolbarItem(const QAction *item) const;
    // Asks every item again (enabled states follow the two switches).
    void validateVisibleItems();

    bool isToolbarEnabled() const { return isToolbarEnabled_; }
    void setIsToolbarEnabled(bool enabled);
    bool isRenameBtnEnabled() const { return isRenameBtnEnabled_; }
    void setIsRenameBtnEnabled(bool enabled);

    QAction *itemWithIdentifier(const QString &identifier) const;

private:
    QPointer<QToolBar> toolBar_;
    QPointer<QComboBox> filesAddModePopUpButton_;
    QPointer<FilesTableViewController> filesTableViewController_;
    OpenPanel openPanel_;
    bool isToolbarEnabled_ = true;
    bool isRenameBtnEnabled_ = false;
};

} // namespace quillon
