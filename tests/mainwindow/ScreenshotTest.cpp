/*
 * Lists five files in the shown main window and gives two of them a duplicate-name skip and a
 * replaced-characters state. It grabs the window and saves the image as mainwindow.png in the
 * build folder's test-artifacts. The image must match the window size times the device pixel
 * ratio, and the saved file must not be empty.
 */
#include "MainWindowFixture.h"

#include "mainwindow/ToolbarController.h"

using namespace quillon;
using namespace quillon::testing;

namespace {

using ScreenshotTest = MainWindowTest;

TEST_F(ScreenshotTest, MainWindowWithFilesListed)
{
    QStringList paths;
    for (const char *name : {"Holiday 001.jpg", "Holiday 002.jpg", "notes.txt", "Report (final).pdf", "song.mp3"})
        paths.append(touch(tree.path(), QString::fromUtf8(name)));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 30000));
    ASSERT_TRUE(addPathsAndWait(paths));
    // Row 1 is pointed at row 0's current name and marked as a duplicate. Row 2 is marked as
    // having characters replaced, and updateFiles refreshes the table so both states show.
    files()->mutableFiles().at(1)->setDestinationPath(tree.path() + QStringLiteral("/Holiday 001.jpg"));
    files()->mutableFiles().at(1)->setRenamingState(RenamingState::SkippedDuplicateName);
    files()->mutableFiles().at(2)->setDestinationPath(tree.path() + QStringLiteral("/notes-.txt"));
    files()->mutableFiles().at(2)->setRenamingState(RenamingState::ReadyCharsReplaced);
    files()->updateFiles();
    files()->selectRow(0);

    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), window->size() * window->devicePixelRatio());
    const QString folder = QStringLiteral(QUILLON_BINARY_DIR "/test-artifacts");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/mainwindow.png");
    ASSERT_TRUE(shot.save(file));
    EXPECT_TRUE(QFileInfo(file).size() > 0);
}

} // namespace
