/*
 * Builds the main window from its interface file, creates its four controllers as children of the
 * window, and wires them to each other and to the widgets. Each controller gets all its outlets
 * before any controller's awakeFromNib runs. The menu actions are connected last, and the stored
 * window state is restored at the end. Closing goes through closeEvent, which puts the close off
 * while a batch runs. Size, position and pane sizes are saved only on a close that goes ahead.
 */
#include "mainwindow/MainWindow.h"

#include "ui_MainWindow.h"

#include "mainwindow/AppDelegate.h"
#include "mainwindow/FilesTableViewController.h"
#include "mainwindow/MetaDataTableViewController.h"
#include "mainwindow/ToolbarController.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ProgressOverlay.h"

#include <QCloseEvent>
#include <QTimer>

namespace quillon {

// ui_ is created in the initializer list so that setupUi in the body can fill it.
MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui_(std::make_unique<Ui::MainWindow>())
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("KVMainWindow"));
    // Equal stretch factors split any width the window gains evenly between the two halves.
    ui_->mainSplitter->setStretchFactor(0, 1);
    ui_->mainSplitter->setStretchFactor(1, 1);
    // The rule editors want the wider half.
    ui_->mainSplitter->setSizes({560, 720});
    // Height the window gains goes to the file list.
    ui_->filesSplitter->setStretchFactor(0, 1);
    ui_->filesSplitter->setStretchFactor(1, 0);
    // These are only first sizes; restoreWindowState at the end replaces them when stored values
    // fit.
    ui_->filesSplitter->setSizes({430, 260});

    // Each controller has the window as its Qt parent, so it is deleted with the window after the
    // destructor body has run.
    appDelegate_ = new AppDelegate(this);
    toolbarController_ = new ToolbarController(this);
    filesTableViewController_ = new FilesTableViewController(this);
    metaDataTableViewController_ = new MetaDataTableViewController(this);

    // The controllers are linked through setters only; nothing here depends on the order of these
    // calls.
    appDelegate_->setWindow(this);
    appDelegate_->setMetaDataTableViewController(metaDataTableViewController_);

    toolbarController_->setToolBar(ui_->toolBar);
    toolbarController_->setFilesTableViewController(filesTableViewController_);

    filesTableViewController_->setTableView(ui_->filesTableView);
    filesTableViewController_->setToolbarController(toolbarController_);
    filesTableViewController_->setMetaDataTableViewController(metaDataTableViewController_);
    filesTableViewController_->setFilePreviewImageView(ui_->filePreviewImageView);
    filesTableViewController_->setOverlayHost(ui_->contentView);

    metaDataTableViewController_->setTableView(ui_->metaDataTableView);
    metaDataTableViewController_->setMetaCategorySegmentControl(ui_->metaCategorySegmentControl);
    metaDataTableViewController_->setSortTip(ui_->doubleClickToSortTipTextField, ui_->dismissSortTipBtn);

    // Runs after every setter above, since awakeFromNib works on outlets already stored (the
    // metadata controller does nothing without its table view).
    toolbarController_->awakeFromNib();
    filesTableViewController_->awakeFromNib();
    metaDataTableViewController_->awakeFromNib();

    // Quit goes through close(), so a running batch puts it off just as closing the window does.
    connect(ui_->quitMenuItem, &QAction::triggered, this, &QWidget::close);
    connect(ui_->aboutMenuItem, &QAction::triggered, appDelegate_, &AppDelegate::aboutMenuItemClicked);
    connect(ui_->helpMenuItem, &QAction::triggered, appDelegate_, &AppDelegate::helpMenuItemClicked);
    connect(ui_->whatsNewMenuItem, &QAction::triggered, appDelegate_, &AppDelegate::whatsNewMenuItemClicked);
    connect(ui_->contactSupportMenuItem, &QAction::triggered, appDelegate_,
            &AppDelegate::contactSupportMenuItemClicked);
    connect(ui_->makeAFeatureRequestMenuItem, &QAction::triggered, appDelegate_,
            &AppDelegate::makeAFeatureRequestMenuItemClicked);

    // Runs last so that stored geometry and splitter states win over the sizes set above.
    restoreWindowState();
}

MainWindow::~MainWindow()
{
    // The worker of a running batch uses the controllers: let it return
    // before they go.
    if (filesTableViewController_->isBatchRunning()) {
        // The body runs before QObject's destructor deletes the child controllers, so the wait
        // happens while they still exist; it gives up after 60000 ms.
        filesTableViewController_->requestStop();
        filesTableViewController_->waitForBatch(60000);
    }
}

QWidget *MainWindow::rulesContainer() const
{
    return ui_->rulesContainer;
}

void MainWindow::saveWindowState() const
{
    // Geometry and the two splitter states are stored as opaque byte arrays from Qt, each under
    // its own key.
    UserDefaults &store = UserDefaults::standard();
    store.setValue(QString::fromLatin1(kGeometryKey), saveGeometry());
    store.setValue(QString::fromLatin1(kSplitterSizesKey), ui_->mainSplitter->saveState());
    store.setValue(QString::fromLatin1(kFilesSplitterSizesKey), ui_->filesSplitter->saveState());
}

void MainWindow::restoreWindowState()
{
    // A missing value, or one that does not fit (another version, an edited
    // file), restores nothing.
    const UserDefaults &store = UserDefaults::standard();
    restoreGeometry(store.value(QString::fromLatin1(kGeometryKey)).toByteArray());
    ui_->mainSplitter->restoreState(store.value(QString::fromLatin1(kSplitterSizesKey)).toByteArray());
    ui_->filesSplitter->restoreState(store.value(QString::fromLatin1(kFilesSplitterSizesKey)).toByteArray());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    FilesTableViewController *files = filesTableViewController_;
    // With no batch running, the state is saved and the base class accepts the close.
    if (!files->isBatchRunning()) {
        saveWindowState();
        QMainWindow::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the window open; the stop request is repeated on every close
    // attempt.
    event->ignore();
    files->requestStop();
    // A close is already waiting for the batch, so no second handler is connected.
    if (closeWhenIdle_)
        return;
    closeWhenIdle_ = true;
    // Without a progress overlay no handler is connected, and the window stays open with
    // closeWhenIdle_ still set.
    if (ProgressOverlay *hud = files->progressHud()) {
        connect(hud, &ProgressOverlay::wasHidden, this, [this] {
            closeWhenIdle_ = false;
            // The flag is cleared first so the next closeEvent starts fresh. The close is queued
            // for the event loop, so it runs after the hiding has finished rather than inside the
            // signal.
            QTimer::singleShot(0, this, &QWidget::close);
        });
    }
}

} // namespace quillon
