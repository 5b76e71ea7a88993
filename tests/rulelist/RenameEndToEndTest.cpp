/*
 * Runs one rename through the whole window: a small folder tree is added recursively, an Add Text
 * rule is dropped in, and the rename is run. The test then checks the disk and the rename log.
 * Finally it reverses the batch from the history window and checks that the tree is back to its
 * starting state. ModalCloser captures the logs and alerts that appear as modals. answerNextModal
 * drives the history window while it is open.
 */
#include "RulesAreaFixture.h"
#include "engine/rules/RenamingRuleAddText.h"
#include "history/BatchItems.h"
#include "history/gui/ModalCloser.h"
#include "history/widgets/UndoManagerWindowController.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/ToolbarController.h"
#include "rulelist/RepoTableViewController.h"
#include "rulelist/RulesArea.h"
#include "rulelist/RulesTableViewController.h"
#include "util/gui/ModalAnswer.h"

#include <QComboBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>

namespace quillon::testing {
namespace {

class RenameEndToEndTest : public RenameWindowTest
{
};

TEST_F(RenameEndToEndTest, RenameReadTheLogThenReverseTheLastBatchFromTheHistory)
{
    touch(tree.path(), "Photos/a.txt");
    touch(tree.path(), "Photos/sub/b.txt");
    touch(tree.path(), "notes.txt");
    const QStringList original = treeEntries(tree.path());

    // Files and folders with subfolders: each folder is listed before its contents.
    window->toolbarController()->filesAddModePopUpButton()->setCurrentIndex(int(FilesAddMode::FilesAndFoldersRecursive));
    ASSERT_TRUE(addPathsAndWait({tree.path()}));
    // Five entries: Photos, Photos/a.txt, Photos/sub, Photos/sub/b.txt and notes.txt.
    ASSERT_EQ(files()->files().size(), 5);
    QStringList listed;
    for (const FilePtr &file : files()->files())
        listed.append(file->resourceUrlPath().mid(tree.path().size() + 1));
    EXPECT_LT(listed.indexOf("Photos"), listed.indexOf("Photos/a.txt"));

    std::unique_ptr<QMimeData> data(RepoTableViewController::mimeDataForRepoIds({"AddText"}));
    // Drops a payload naming the AddText repository entry at row 0, as a drag from the repository
    // list would.
    ASSERT_TRUE(rules->acceptDrop(data.get(), Qt::CopyAction, 0, false));
    // The expected names below show "_x" going before any extension (a_x.txt) and after folder
    // names (Photos_x).
    rules->rules()[0]->setOptionAt(RenamingRuleAddText::InsertText, QVariant::fromValue(AttributedString("_x")));
    for (const FilePtr &file : files()->files())
        ASSERT_EQ(file->renamingState(), RenamingState::Ready) << file->destinationPath().toStdString();
    QAction *renameButton = action(ToolbarController::kRenameItemIdentifier);
    ASSERT_TRUE(renameButton->isEnabled());

    ModalCloser modals;
    QSignalSpy renamed(files(), &FilesTableViewController::renameFinished);
    renameButton->trigger();
    ASSERT_TRUE(renamed.wait(30000));

    EXPECT_EQ(treeEntries(tree.path()),
              (QStringList{"Photos_x", "Photos_x/a_x.txt", "Photos_x/sub_x", "Photos_x/sub_x/b_x.txt", "notes_x.txt"}));
    ASSERT_EQ(modals.logs.size(), 1);
    // One section, its entries in list order; moved items leave the list.
    const QString &log = modals.logs[0];
    // Five bullet entries, one per renamed item.
    EXPECT_EQ(log.count("\n\u2022 "), 5);
    EXPECT_TRUE(log.contains("\nSuccessfully renamed:\n"));
    EXPECT_FALSE(log.contains("errors"));
    EXPECT_FALSE(log.contains("Skipped"));
    qsizetype at = 0;
    // Each item's entry is searched from the previous match. An entry out of list order is not
    // found (-1), which fails the greater-than check.
    for (const QString &item : listed) {
        const qsizetype next = log.indexOf(QStringLiteral(" %1 was renamed to: ").arg(tree.filePath(item)), at);
        EXPECT_GT(next, at) << item.toStdString();
        at = std::max(at, next);
    }
    EXPECT_TRUE(files()->files().isEmpty());

    QSignalSpy passes(rules, &RulesTableViewController::previewUpdated);
    qsizetype rowsShown = -1;
    bool reversed = false;
    // When the history modal opens, the handler selects the last batch and reverses it. It waits
    // for the reversal inside the modal, then closes the modal.
    answerNextModal([&](QWidget *modal) {
        if (auto *history = qobject_cast<UndoManagerWindowController *>(modal)) {
            rowsShown = history->undoRecords().size();
            history->findChild<QPushButton *>("selectLastRenamedFilesBtn")->click();
            QSignalSpy done(history, &UndoManagerWindowController::reversalFinished);
            history->findChild<QPushButton *>("reverseSelectedBtn")->click();
            reversed = done.wait(30000);
        }
        modal->close();
    });
    ASSERT_TRUE(action("undoManagerMenuItem")->isEnabled());
    action("undoManagerMenuItem")->trigger();

    // One history row for each of the five renamed items.
    EXPECT_EQ(rowsShown, 5);
    EXPECT_TRUE(reversed);
    ASSERT_EQ(modals.logs.size(), 2);
    EXPECT_EQ(modals.logs[1].count("\n\u2022 "), 5);
    EXPECT_TRUE(modals.logs[1].contains("\nSuccessfully renamed:\n"));
    EXPECT_EQ(treeEntries(tree.path()), original);
    // The reversal consumes the history records.
    EXPECT_TRUE(UndoManager::sharedManager().allRecords().isEmpty());
    // Closing the history recomputes the preview.
    EXPECT_EQ(passes.count(), 1);
    EXPECT_TRUE(action("undoManagerMenuItem")->isEnabled());
    EXPECT_TRUE(modals.alerts.isEmpty());
}

} // namespace
} // namespace quillon::testing
