/*
 * Checks what the main window remembers between starts through a real INI settings file: its
 * geometry, the sizes of its two splitters and the last folder confirmed in an open panel. Stored
 * values that do not parse leave the default layout. Other tests cover the window's minimum size
 * and the panes' minimum sizes, and the metadata table scrolling back to its top when the category
 * changes. The file store is installed after the fixture's SetUp, so the fixture's first window
 * never read it; tests that need stored state read make a new window.
 */
#include "MainWindowFixture.h"

#include "mainwindow/MetaDataTableViewController.h"
#include "mainwindow/ToolbarController.h"
#include "ui_MainWindow.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QScrollBar>
#include <QSplitter>

using namespace quillon;
using namespace quillon::testing;

namespace {

// The keys the window saves its own state under, apart from the registered defaults.
constexpr const char *kStateKeys[] = {MainWindow::kGeometryKey, MainWindow::kSplitterSizesKey,
                                      MainWindow::kFilesSplitterSizesKey};

// The main window over a real settings file (from the second window made).
class WindowHabitsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // The temporary folder must exist before the settings path is built inside it.
        ASSERT_TRUE(settingsDir.isValid());
        settingsPath = settingsDir.filePath(QStringLiteral("Quillon.conf"));
        // The fixture's own setup runs before the file store is installed, which is why only later
        // windows read that file.
        MainWindowTest::SetUp();
        UserDefaults::standard().setStore(std::make_unique<QSettings>(settingsPath, QSettings::IniFormat));
    }

    void TearDown() override
    {
        // The fixture tears down while the file store is still installed; only then is the
        // standard store set to null.
        MainWindowTest::TearDown();
        UserDefaults::standard().setStore(nullptr);
    }

    QTemporaryDir settingsDir;
    QString settingsPath;
};

TEST_F(WindowHabitsTest, SizePositionAndPaneSizesSurviveARestart)
{
    showWindow();
    window->setGeometry(QRect(40, 50, 1100, 720));
    // Processing pending events lets the new geometry take effect before the splitter sizes are
    // set.
    QTest::qWait(0);
    window->ui()->mainSplitter->setSizes({420, 660});
    window->ui()->filesSplitter->setSizes({250, 380});
    // The values read back are what the window actually applied, since a splitter may adjust the
    // sizes it was asked for.
    const QRect geometry = window->geometry();
    const QList<int> mainSizes = window->ui()->mainSplitter->sizes();
    const QList<int> filesSizes = window->ui()->filesSplitter->sizes();
    // Closing is what saves the state; the close must be accepted.
    ASSERT_TRUE(window->close());

    // A separate reader on the same file shows the keys were really written to disk.
    QSettings file(settingsPath, QSettings::IniFormat);
    for (const char *name : kStateKeys)
        EXPECT_TRUE(file.contains(QString::fromLatin1(name))) << name;
    // Keys of their own beside the registered ones.
    for (const char *name : kStateKeys)
        EXPECT_FALSE(UserDefaults::registeredDefaultValues().contains(QString::fromLatin1(name)));

    // Next start.
    window = std::make_unique<MainWindow>();
    // The new window reads the file at start; after the events are processed its geometry and both
    // splitters must match the saved ones.
    showWindow();
    QTest::qWait(0);
    EXPECT_EQ(window->geometry(), geometry);
    EXPECT_EQ(window->ui()->mainSplitter->sizes(), mainSizes);
    EXPECT_EQ(window->ui()->filesSplitter->sizes(), filesSizes);
}

TEST_F(WindowHabitsTest, ValuesThatDoNotFitAreIgnored)
{
    for (const char *name : kStateKeys)
        UserDefaults::standard().setValue(QString::fromLatin1(name), QByteArray("not a window state"));
    // The window is made after the bad values are stored, so its restore step meets them.
    window = std::make_unique<MainWindow>();
    showWindow();
    // The default layout: the rule area the larger half, the file list above the details.
    const QList<int> mainSizes = window->ui()->mainSplitter->sizes();
    ASSERT_EQ(mainSizes.size(), 2);
    // The right-hand pane of the main splitter is the larger.
    EXPECT_GT(mainSizes[1], mainSizes[0]);
    const QList<int> filesSizes = window->ui()->filesSplitter->sizes();
    ASSERT_EQ(filesSizes.size(), 2);
    // In the files splitter the upper pane is the larger.
    EXPECT_GT(filesSizes[0], filesSizes[1]);
}

TEST_F(WindowHabitsTest, MinimumSizeKeepsTheFileListUsable)
{
    showWindow();
    // A 1 x 1 request is clamped to the window's minimum size, which is then read back.
    window->resize(1, 1);
    QTest::qWait(0);
    const QSize minimum = window->size();
    EXPECT_GT(minimum.width(), 1);
    // Small enough for a 1366 x 768 screen.
    EXPECT_LE(minimum.width(), 1024);
    EXPECT_LE(minimum.height(), 700);
    QTableView *list = window->ui()->filesTableView;
    // At that minimum the file list, the metadata table and the rules container still have their
    // own minimum sizes.
    EXPECT_GE(list->width(), 400);
    EXPECT_GE(list->height(), 200);
    EXPECT_GE(window->ui()->metaDataTableView->height(), 100);
    EXPECT_GE(window->rulesContainer()->width(), 480);

    // Each pane can be made larger at the cost of its neighbour, but not
    // below its own minimum.
    window->resize(1200, 760);
    QTest::qWait(0);
    QSplitter *panes = window->ui()->filesSplitter;
    // Extreme sizes are clamped by the splitter to each pane's minimum, so the smaller pane keeps
    // at least its own minimum.
    panes->setSizes({10, 2000});
    EXPECT_GE(list->height(), 200);
    panes->setSizes({2000, 10});
    EXPECT_GE(window->ui()->metaDataTableView->height(), 100);
    window->ui()->mainSplitter->setSizes({2000, 10});
    EXPECT_GE(window->rulesContainer()->width(), 480);
}

TEST_F(WindowHabitsTest, AnotherMetadataCategoryShowsFromItsTop)
{
    MetaDataTableViewController *meta = window->metaDataTableViewController();
    // Each category yields 200 names such as "Tag 2.0", enough rows that the table can scroll.
    meta->setCategorySource([](int category) {
        QStringList names;
        for (int i = 0; i < 200; ++i)
            names.append(QStringLiteral("Tag %1.%2").arg(category).arg(i));
        return names;
    });
    showWindow();
    QTableView *table = meta->tableView();
    table->scrollToBottom();
    // The table must really have scrolled, or the reset checked below would prove nothing.
    ASSERT_GT(table->verticalScrollBar()->value(), 0);
    // A click on the segment, as the user makes it.
    auto *segment = meta->metaCategorySegmentControl()->findChildren<QAbstractButton *>().value(2);
    ASSERT_TRUE(segment);
    segment->click();
    EXPECT_EQ(meta->metaCategorySegmentControl()->selectedSegment(), 2);
    // The new category's rows show from the top: the scroll bar is back at 0 and the first row is
    // "Tag 2.0".
    EXPECT_EQ(table->verticalScrollBar()->value(), 0);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), QStringLiteral("Tag 2.0"));
}

TEST_F(WindowHabitsTest, OpenPanelsStartAtHomeThenInTheLastFolderConfirmed)
{
    showWindow();
    // Each call makes a new panel parented to the window and finds it as the window's dialog
    // child.
    auto openPanel = [this](int kind) {
        ToolbarController::showStandardOpenPanel(kind, window.get(), [](QList<QUrl>) {});
        auto *panel = window->findChild<QFileDialog *>();
        EXPECT_TRUE(panel);
        return panel;
    };
    QFileDialog *folders = openPanel(ToolbarController::FoldersOnly);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->windowTitle(), QStringLiteral("Choose Folders to Add"));
    // Nothing is stored yet in the fresh settings file, so the first panel opens in the home
    // folder.
    EXPECT_EQ(folders->directory().absolutePath(), QDir::home().absolutePath());
    folders->setDirectory(tree.path());
    // Accepting stores the dialog's current folder under the panel-folder key.
    QMetaObject::invokeMethod(folders, "accept", Qt::DirectConnection);
    QTest::qWait(0);
    EXPECT_EQ(UserDefaults::standard().stringValue(QString::fromLatin1(ToolbarController::kOpenPanelDirectoryKey)),
              QDir(tree.path()).absolutePath());
    // The answered dialog is deleted so that the next findChild finds the new one.
    delete window->findChild<QFileDialog *>();

    QFileDialog *files = openPanel(ToolbarController::FilesOnly);
    ASSERT_TRUE(files);
    EXPECT_EQ(files->windowTitle(), QStringLiteral("Choose Files to Add"));
    // The files panel opens in the folder the folder panel confirmed.
    EXPECT_EQ(files->directory().absolutePath(), QDir(tree.path()).absolutePath());
    // A cancelled panel keeps the folder it found.
    files->setDirectory(dataDir.path());
    // Rejecting leaves the stored folder unchanged, though the dialog had moved to the data
    // folder.
    files->reject();
    QTest::qWait(0);
    delete window->findChild<QFileDialog *>();
    EXPECT_EQ(ToolbarController::openPanelDirectory(), QDir(tree.path()).absolutePath());

    // A folder that has gone sends the panel home again.
    const QString gone = mkdir(tree.path(), QStringLiteral("gone"));
    UserDefaults::standard().setValue(QString::fromLatin1(ToolbarController::kOpenPanelDirectoryKey), gone);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    // A stored folder that no longer exists gives the home path instead.
    EXPECT_EQ(ToolbarController::openPanelDirectory(), QDir::homePath());
}

} // namespace
