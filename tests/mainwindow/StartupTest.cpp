/*
 * Checks the main window as a first launch leaves it, and the application and help menus, on the
 * MainWindowTest fixture. The fixture supplies `window`, the temporary `tree` and `dataDir`,
 * `files()` and helpers that answer alerts and modal dialogs. Most tests either call
 * applicationDidFinishLaunching to run the launch steps at once or only show the window, then read
 * the stored defaults, menu items, toolbar state or panel answers. An alert is caught only if
 * answerNextAlert or answerNextModal is armed before the item that raises it is triggered. The
 * panel tests open a real QFileDialog on the tree and drive its list view through the selection
 * model.
 */
#include "MainWindowFixture.h"

#include "history/UndoManager.h"
#include "mainwindow/AppDelegate.h"
#include "mainwindow/MetaDataTableViewController.h"
#include "mainwindow/ToolbarController.h"
#include "platform/FileNameCodec.h"
#include "ui_MainWindow.h"
#include "util/LogCapture.h"
#include "util/widgets/KVMenuUtil.h"
#include "support/RemoveTreeBytes.h"

#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStyle>

#include <fcntl.h>
#include <unistd.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

// Adds fields that keep the last standard panel and what its callback received, so a test can
// accept the dialog itself and then inspect the answer.
class StartupTest : public MainWindowTest
{
protected:
    // Shows the window and the standard panel of `kind` on the tree, and
    // answers the panel's list, or null when it has none. The panel's answer
    // lands in `chosen` and sets `panelAnswered`.
    QListView *openStandardPanelOnTree(int kind)
    {
        showWindow();
        // The callback only records; it runs when the panel is accepted, so `chosen` stays empty
        // and `panelAnswered` false until a test calls accept.
        ToolbarController::showStandardOpenPanel(kind, window.get(), [this](QList<QUrl> urls) {
            panelAnswered = true;
            chosen = urls;
        });
        // findChild takes the first QFileDialog among the window's children, which works because
        // the window was passed as the panel's parent.
        panel = window->findChild<QFileDialog *>();
        // A missing dialog is a non-fatal failure; the null return lets the caller's ASSERT_TRUE
        // on the list end the test.
        if (!panel) {
            ADD_FAILURE() << "no standard panel";
            return nullptr;
        }
        // Points the dialog at the test's temporary tree, so the listed entries are only the ones
        // the test made.
        panel->setDirectory(tree.path());
        // "listView" is the object name of the list inside Qt's own widget-based file dialog; the
        // lookup answers null when no child has that name.
        return panel->findChild<QListView *>(QStringLiteral("listView"));
    }

    // Set by openStandardPanelOnTree; stays null until that has run.
    QFileDialog *panel = nullptr;
    QList<QUrl> chosen;
    // Set only by the panel's callback, so a test can tell "answered with nothing" from "never
    // answered".
    bool panelAnswered = false;
};

// The offscreen platform logs notes of its own beside ours.
qsizetype errorLines(const LogCapture &log)
{
    // The anchored pattern counts only lines that start with "ERROR: ", so a platform note that
    // merely contains those words later in the line is not counted.
    return log.lines().filter(QRegularExpression(QStringLiteral("^ERROR: "))).size();
}

TEST_F(StartupTest, FirstLaunch)
{
    // Runs the launch steps directly instead of through the event loop, so every check below
    // already sees their result.
    window->appDelegate()->applicationDidFinishLaunching();

    // Exactly seven defaults are registered at launch. For each one the standard store must answer
    // with the registered value, and the failing key is printed.
    const QVariantMap registered = UserDefaults::registeredDefaultValues();
    EXPECT_EQ(registered.size(), 7);
    for (auto it = registered.begin(); it != registered.end(); ++it)
        EXPECT_EQ(UserDefaults::standard().value(it.key()), it.value()) << it.key().toStdString();
    // The history store is open in the data folder.
    EXPECT_EQ(UndoManager::sharedManager().dbFilePath(), QDir(dataDir.path()).filePath(QStringLiteral("quillon.db")));
    // The path alone could be computed without the store being opened; the file must exist on
    // disk.
    EXPECT_TRUE(QFileInfo::exists(UndoManager::sharedManager().dbFilePath()));

    // The shipped profile sets are installed into the two Common folders.
    for (const char *kind : {"RegEx", "AppleScript"}) {
        // Each profile kind has its own Common folder, and both must carry directory version 2
        // after launch.
        const QString common = KVFileUtil::docPathForResource(QStringLiteral("Profiles/%1/Common").arg(QLatin1String(kind)));
        EXPECT_EQ(KVFileUtil::readDirectoryVersion(common), std::optional<qint64>(2)) << kind;
    }

    // Window, menu and toolbar as the user first sees them.
    EXPECT_EQ(window->objectName(), QStringLiteral("KVMainWindow"));
    QMenu *appMenu = KVMenuUtil::appMenu();
    ASSERT_TRUE(appMenu);
    // Guards the at(3) below, which would be out of range on a menu with fewer than four items.
    ASSERT_GE(appMenu->actions().size(), 4);
    EXPECT_EQ(appMenu->actions().at(3)->text(), QStringLiteral("Check for Updates..."));
    ToolbarController *toolbar = window->toolbarController();
    EXPECT_TRUE(toolbar->isToolbarEnabled());
    // With an empty file list the rename button starts disabled, both in the controller's flag and
    // on the toolbar action.
    EXPECT_FALSE(toolbar->isRenameBtnEnabled());
    EXPECT_FALSE(toolbar->itemWithIdentifier(QStringLiteral("ToolbarRenameBtn"))->isEnabled());
    // Both add buttons are usable before any file is listed.
    EXPECT_TRUE(toolbar->itemWithIdentifier(QStringLiteral("ToolbarAddFilesBtn"))->isEnabled());
    EXPECT_TRUE(toolbar->itemWithIdentifier(QStringLiteral("ToolbarAddFolderBtn"))->isEnabled());
    EXPECT_TRUE(files()->files().isEmpty());
    EXPECT_TRUE(files()->dragListener());
    // The files table carries tag 10.
    EXPECT_EQ(files()->tableView()->tag(), 10);
    window->show();
    // The sort tip and the first segment of the metadata category control are checked after
    // show(), on the visible window.
    EXPECT_TRUE(window->metaDataTableViewController()->isSortTipShown());
    EXPECT_EQ(window->metaDataTableViewController()->metaCategorySegmentControl()->selectedSegment(), 0);
    // Closing the last window ends the application, which the Quit check at the end of
    // AboutAndCheckForUpdatesShowAnAlert relies on.
    EXPECT_TRUE(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
}

TEST_F(StartupTest, DismissedTipStaysHiddenAndUserValuesSurvive)
{
    // A user's own value, stored before the first launch, which the second launch must leave
    // alone.
    UserDefaults::standard().setValue(QString::fromLatin1(defaults::kRemoveRenamedFiles), false);
    window->show();
    // Dismissing the tip writes false under the tip's key and hides it at once.
    window->metaDataTableViewController()->dismissSortTipBtnClicked();
    EXPECT_FALSE(UserDefaults::standard().boolValue(QString::fromLatin1(defaults::kShowDoubleClickMetaDataTagTip)));
    EXPECT_FALSE(window->metaDataTableViewController()->isSortTipShown());

    // Next launch.
    window = std::make_unique<MainWindow>();
    // A freshly made window shows the tip again: showing alone does not read the stored choice.
    window->show();
    EXPECT_TRUE(window->metaDataTableViewController()->isSortTipShown());
    // Only the launch step applies the stored false and hides the tip.
    window->appDelegate()->applicationDidFinishLaunching();
    EXPECT_FALSE(window->metaDataTableViewController()->isSortTipShown());
    // Registering defaults at launch does not overwrite the false stored before it.
    EXPECT_FALSE(UserDefaults::standard().boolValue(QString::fromLatin1(defaults::kRemoveRenamedFiles)));
}

TEST_F(StartupTest, HelpPagesNeedAnHttpsServerSetting)
{
    QList<QUrl> opened;
    AppDelegate *app = window->appDelegate();
    // Replacing the opener keeps every URL inside the process; `opened` records what would have
    // been opened.
    app->setUrlOpener([&](const QUrl &url) { opened.append(url); });
    const QString key = QString::fromLatin1(AppDelegate::kHelpServerAddressKey);
    // No built-in host; a plain http address is refused too. Each of the four
    // items then tells the user which setting is missing, besides the log line.
    for (const QString &address : {QString(), QStringLiteral("http://plain.example")}) {
        // The first pass leaves the key unset; the second stores the http address, which stays
        // stored for the rest of the test.
        if (!address.isEmpty())
            UserDefaults::standard().setValue(key, address);
        for (QAction *item : {window->ui()->helpMenuItem, window->ui()->contactSupportMenuItem,
                              window->ui()->whatsNewMenuItem, window->ui()->makeAFeatureRequestMenuItem}) {
            // A new log capture and alert record for each item, so the counts below belong to that
            // one item.
            LogCapture log;
            SeenAlert alert;
            // Armed before the trigger, since the alert is shown while the item's action runs.
            answerNextAlert(alert);
            item->trigger();
            EXPECT_TRUE(alert.shown) << item->text().toStdString();
            EXPECT_EQ(alert.icon, QMessageBox::Warning);
            EXPECT_EQ(alert.text, QStringLiteral("The help pages cannot be opened."));
            // The informative text names both the missing key and the file path of the defaults
            // store, so the user knows what to set and where.
            EXPECT_TRUE(alert.informative.contains(key)) << alert.informative.toStdString();
            EXPECT_TRUE(alert.informative.contains(UserDefaults::defaultStorePath()));
            // Each refused item writes exactly one ERROR line.
            EXPECT_EQ(errorLines(log), 1);
        }
    }
    // Neither an unset nor an http address opened anything.
    EXPECT_TRUE(opened.isEmpty());

    // An https address is accepted; each item appends its own page to it, so the trailing slash in
    // the address leads to a single slash before the page.
    UserDefaults::standard().setValue(key, QStringLiteral("https://help.example/"));
    window->ui()->helpMenuItem->trigger();
    window->ui()->contactSupportMenuItem->trigger();
    window->ui()->whatsNewMenuItem->trigger();
    window->ui()->makeAFeatureRequestMenuItem->trigger();
    // Contact support and feature request both lead to the same support page, so "support" appears
    // twice, in trigger order.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://help.example/quillon-learn")),
                                   QUrl(QStringLiteral("https://help.example/support")),
                                   QUrl(QStringLiteral("https://help.example/quillon-release-notes")),
                                   QUrl(QStringLiteral("https://help.example/support"))}));
}

TEST_F(StartupTest, ToolbarSwitchesAndAddModeTags)
{
    ToolbarController *toolbar = window->toolbarController();
    QAction *rename = toolbar->itemWithIdentifier(QStringLiteral("ToolbarRenameBtn"));
    QAction *add = toolbar->itemWithIdentifier(QStringLiteral("ToolbarAddFilesBtn"));
    // Rename's own flag is set so that the whole-toolbar switch below is what disables it.
    toolbar->setIsRenameBtnEnabled(true);
    EXPECT_TRUE(rename->isEnabled());
    // Disabling the toolbar overrides each item's own flag: validation fails, and rename, add and
    // the add-mode pop-up are all disabled.
    toolbar->setIsToolbarEnabled(false);
    EXPECT_FALSE(toolbar->validateToolbarItem(rename));
    EXPECT_FALSE(rename->isEnabled());
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(toolbar->filesAddModePopUpButton()->isEnabled());
    // Re-enabling brings rename back, because its own flag stayed true throughout.
    toolbar->setIsToolbarEnabled(true);
    EXPECT_TRUE(rename->isEnabled());

    QComboBox *popUp = toolbar->filesAddModePopUpButton();
    // Five add modes. Item data runs 1 to 5 while the mode is the index 0 to 4: index 2 holds data
    // 3 and selects FilesAddMode(2).
    ASSERT_EQ(popUp->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(popUp->itemData(i).toInt(), i + 1);
        popUp->setCurrentIndex(i);
        EXPECT_EQ(toolbar->currentFilesAddMode(), FilesAddMode(i));
    }
    // Tags outside 1 to 5 (here 0, 6 and -1) all fall back to FilesInFolders.
    for (qint64 tag : {0, 6, -1})
        EXPECT_EQ(filesAddModeForTag(tag), FilesAddMode::FilesInFolders) << tag;
}

TEST_F(StartupTest, PanelChoiceIsAppendedInThePanelsOrder)
{
    const QString a = touch(tree.path(), QStringLiteral("a.txt"));
    const QString b = touch(tree.path(), QStringLiteral("b.txt"));
    const QString c = touch(tree.path(), QStringLiteral("c.txt"));
    const QString listed = touch(tree.path(), QStringLiteral("listed.txt"));
    // A file already listed, so the appended files can be seen to come after it.
    ASSERT_TRUE(addPathsAndWait({listed}));

    int panelKind = -1;
    // The stub records the panel kind and answers at once with c, a, b, out of name order, so the
    // expected list shows that the panel's order is kept rather than sorted.
    window->toolbarController()->setOpenPanel([&](int kind, QWidget *, std::function<void(QList<QUrl>)> done) {
        panelKind = kind;
        done({QUrl::fromLocalFile(c), QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    });
    window->toolbarController()->didClickAddItemsBtn();
    // The add-items button asks for files only.
    EXPECT_EQ(panelKind, ToolbarController::FilesOnly);
    // Adding runs in the background behind a progress HUD; waits up to 30 s for it to go.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !files()->progressHud(); }, 30000));
    EXPECT_EQ(names(files()->files()), (QStringList{"listed.txt", "c.txt", "a.txt", "b.txt"}));
    // The folder button asks for folders only. The stub answers with the same three files, and the
    // wait below lets that addition finish before the test ends.
    window->toolbarController()->didClickAddFolderBtn();
    EXPECT_EQ(panelKind, ToolbarController::FoldersOnly);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !files()->progressHud(); }, 30000));
}

} // namespace

namespace {

// The standard panel chooses several folders at once.
TEST_F(StartupTest, OpenPanelChoosesSeveralFolders)
{
    // Three folders, of which the test will pick two.
    mkdir(tree.path(), QStringLiteral("one"));
    mkdir(tree.path(), QStringLiteral("two"));
    mkdir(tree.path(), QStringLiteral("three"));
    QListView *list = openStandardPanelOnTree(ToolbarController::FoldersOnly);
    ASSERT_TRUE(list);
    // The dialog's model fills its rows asynchronously; waits until exactly the three folders are
    // listed under the root.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 3; }, 30000));
    // Extended selection is what lets several folders be selected at once.
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QStringList picked;
    for (int r = 0; r < 3; ++r) {
        const QModelIndex index = list->model()->index(r, 0, list->rootIndex());
        // Selects every folder except "two" and records each selected folder's absolute path for
        // comparison.
        if (index.data().toString() != QStringLiteral("two")) {
            list->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            picked.append(QDir(tree.path()).filePath(index.data().toString()));
        }
    }
    // A direct call on this thread, so the callback has run before the next line.
    QMetaObject::invokeMethod(panel, "accept", Qt::DirectConnection);
    ASSERT_TRUE(panelAnswered);
    QStringList paths;
    for (const QUrl &url : chosen)
        paths.append(url.toLocalFile());
    // Both lists are sorted, because only which folders were chosen is checked, not the order the
    // panel reports them in.
    paths.sort();
    picked.sort();
    EXPECT_EQ(paths, picked);
}

// Qt's own panel lists no name that is not UTF-8, so the valid name it
// shows with U+FFFD is the one chosen, and it is taken as it is.
TEST_F(StartupTest, OpenPanelTakesTheValidNameItShows)
{
    // The tree path in the local 8-bit file-name encoding, so the names below can be joined as
    // bytes.
    const QByteArray folder = QFile::encodeName(tree.path());
    // The three names are created as raw bytes through ::open, with no QString in between. Only
    // the middle one has the same bytes as the UTF-8 form of `twin` below.
    for (const QByteArray name : {"a\xff.txt", "a\xef\xbf\xbd.txt", "caf\xe9.txt"}) {
        // Creates an empty file that only the owner can write; the descriptor is closed at once.
        const int fd = ::open((folder + '/' + name).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    QListView *list = openStandardPanelOnTree(ToolbarController::FilesOnly);
    ASSERT_TRUE(list);
    const QString twin = QString::fromUtf8("a\xef\xbf\xbd.txt");
    QModelIndex shown;
    // Scans the panel's rows until one displays `twin`, keeping the last row that does; the model
    // may still be filling, so it is polled for up to 30 s.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r) {
            if (list->model()->index(r, 0, list->rootIndex()).data().toString() == twin)
                shown = list->model()->index(r, 0, list->rootIndex());
        }
        return shown.isValid();
    }, 30000));
    // ClearAndSelect leaves only that row selected.
    list->selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    SeenAlert alert;
    QObject answering;   // no alert is expected: the wait for one ends with the test
    answerNextAlert(alert, &answering);
    QMetaObject::invokeMethod(panel, "accept", Qt::DirectConnection);
    ASSERT_TRUE(panelAnswered);
    EXPECT_FALSE(alert.shown) << alert.text.toStdString();
    ASSERT_EQ(chosen.size(), 1);
    // Compares raw bytes after re-encoding, so the chosen path must be the file whose bytes are
    // those of the valid name, not one of the other two.
    EXPECT_EQ(fileNameEncode(pathOfFileUrl(chosen.first())), folder + "/a\xef\xbf\xbd.txt");
    // The tree holds names made from raw bytes, so it is emptied by a helper that removes entries
    // by their bytes.
    removeTreeContentsByBytes(tree.path());
}

// The application menu's items each show something.
TEST_F(StartupTest, AboutAndCheckForUpdatesShowAnAlert)
{
    // Launch runs first, so the application menu used later in this test is set up.
    window->appDelegate()->applicationDidFinishLaunching();
    SeenAlert about;
    answerNextAlert(about);
    // The About item shows an information alert titled with the product name.
    window->ui()->aboutMenuItem->trigger();
    ASSERT_TRUE(about.shown);
    EXPECT_EQ(about.icon, QMessageBox::Information);
    EXPECT_EQ(about.text, KVBundle::productName());
    EXPECT_EQ(about.informative, QStringLiteral("Version %1 (build %2)")
                                     .arg(KVBundle::productVersion(), KVBundle::productBuild()));
    // The same text is built both from the bundle accessors and from the build macros, so the two
    // sources of the version must agree.
    EXPECT_EQ(about.informative, QStringLiteral("Version " QUILLON_VERSION " (build " QUILLON_BUILD_NUMBER ")"));

    // Wide enough for its title beside a title bar's icon and buttons, and
    // for the version on one line.
    int width = 0, titleRoom = 0, informativeHeight = 0, oneLineHeight = 0;
    QString title;
    // The handler runs while the About box is open: it reads the box's title and sizes, then
    // clicks the first button to close it.
    answerNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        width = box->width();
        // Room for the title bar: the product name's width in the title-bar font plus four
        // title-bar heights for icon and buttons. For example, a 100 px name and a 20 px bar call
        // for at least 180 px.
        titleRoom = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(KVBundle::productName())
                    + 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
        auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(informative, nullptr);
        informativeHeight = informative->height();
        // The height the label would need at a width where nothing wraps, that is, the height of
        // one line; equal heights mean the version did not wrap.
        oneLineHeight = informative->heightForWidth(10000);
        box->buttons().first()->click();
    });
    window->ui()->aboutMenuItem->trigger();
    EXPECT_EQ(title, KVBundle::productName());
    EXPECT_GE(width, titleRoom);
    EXPECT_EQ(informativeHeight, oneLineHeight);

    // Check for Updates is the fourth action of the application menu.
    QAction *check = KVMenuUtil::appMenu()->actions().at(3);
    ASSERT_EQ(check->text(), QStringLiteral("Check for Updates..."));
    LogCapture log;
    SeenAlert updates;
    answerNextAlert(updates);
    check->trigger();
    ASSERT_TRUE(updates.shown);
    EXPECT_EQ(updates.icon, QMessageBox::Information);
    EXPECT_EQ(updates.text, QStringLiteral("Updates come with your system's packages."));
    // The updates alert also writes exactly one ERROR line.
    EXPECT_EQ(errorLines(log), 1);

    // Quit closes the window, which ends the program.
    showWindow();
    // Quitting hides the window.
    window->ui()->quitMenuItem->trigger();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
