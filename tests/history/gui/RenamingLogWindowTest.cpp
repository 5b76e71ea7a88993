/*
 * Drives the renaming-log window through Qt Test. The fixture builds a two-entry report: one moved
 * file, and one failed item whose folders were never created. Each test checks what the window
 * shows or does with that report. Link clicks are caught by routing the "file" URL scheme to a
 * recorder. Modal windows are answered by nested answerNextModal callbacks: each one registers the
 * answer for the next modal before making the click that opens it, and all of this is set up
 * before runModal enters its loop. A separate load test feeds 1501 entries, and a parameterised
 * test exports once per file type.
 */
#include "history/BatchItems.h"
#include "history/widgets/RenamingLogWindowController.h"
#include "support/TempTree.h"
#include "util/RtfWriter.h"
#include "util/gui/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>

namespace quillon::testing {
namespace {

// Takes the URLs the desktop is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Kept in the order received; the link test compares the whole list, so the order of clicks
    // matters.
    QList<QUrl> opened;

public Q_SLOTS:
    // Must stay a slot named exactly "openUrl": setUrlHandler is given that name as a string and
    // the method is invoked by name, so a rename leaves the list empty.
    void openUrl(const QUrl &url) { opened.append(url); }
};

class RenamingLogWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        // Only the destination is created on disk, through tree.file, so its folder "sub" exists
        // when its link is clicked; the old path is only named.
        moved = File::fromPath(tree.path("old.txt"), false);
        moved->setOldFilename(tree.path("old.txt"));
        moved->setDestinationPath(tree.file("sub/new.txt"));
        // Neither "gone" nor "gone/deeper" is created, so this item's link must fall back to the
        // tree root.
        failed = listedItem(tree.path("gone/deeper/x.txt"), "y.txt", RenamingState::Failed);
        failed->setRenamingOtherError(QStringLiteral("the item no longer exists"));
        // A fixed timestamp keeps the report text the same on every run.
        log = std::make_unique<RenamingLogWindowController>(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        log->writeReportWithFilesArray({moved, failed});
    }

    // Found by object name; if a name changes this returns nullptr and the following click crashes
    // rather than failing cleanly.
    QPushButton *button(const char *name) const { return log->findChild<QPushButton *>(QString::fromLatin1(name)); }

    // Clicks the middle of the first occurrence of the text in the log.
    void clickText(const QString &text)
    {
        QTextBrowser *view = log->renamingLogTextView();
        QTextCursor cursor = view->document()->find(text);
        ASSERT_FALSE(cursor.isNull()) << text.toStdString();
        // find() leaves the match selected; moving to its middle keeps the click inside the link,
        // away from neighbouring text. For example, a 20-character match at position 100 is
        // clicked at position 110.
        cursor.setPosition(cursor.selectionStart() + text.size() / 2);
        // cursorRect is in viewport coordinates, matching the viewport widget that receives the
        // click.
        const QPoint at = view->cursorRect(cursor).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    TempTree tree;
    FilePtr moved;
    FilePtr failed;
    std::unique_ptr<RenamingLogWindowController> log;
};

TEST_F(RenamingLogWindowTest, ShowsTheReportAndItsLinksOpenTheFolderThatHoldsTheItem)
{
    log->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(log.get(), 30000));
    EXPECT_EQ(log->windowTitle(), "Renaming Log");
    // Loading must neither add nor drop characters: the view's plain text equals the plain form of
    // the attributed string.
    EXPECT_EQ(log->renamingLogTextView()->toPlainText(), plainTextFromAttributedString(log->textViewContentString()));
    EXPECT_TRUE(log->renamingLogTextView()->toPlainText().contains("Renaming errors:"));

    // Links look like links; the rest of an entry does not.
    QTextDocument *document = log->renamingLogTextView()->document();
    const QTextCursor link = document->find(tree.path("sub/new.txt"));
    ASSERT_FALSE(link.isNull());
    EXPECT_TRUE(link.charFormat().fontUnderline());
    EXPECT_EQ(link.charFormat().foreground().color(), log->palette().link().color());
    EXPECT_FALSE(document->find(QStringLiteral("was renamed to")).charFormat().fontUnderline());

    UrlRecorder recorder;
    // Routes file: URLs to the recorder so that nothing opens on the desktop; the handler is unset
    // again before the assertions so later tests get the default handling.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "openUrl");
    clickText(tree.path("sub/new.txt"));
    // A failed item's folder is gone: the nearest folder that still exists opens.
    clickText(tree.path("gone/deeper/x.txt"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The first click opens "sub", which holds the moved file; the second opens the tree root, the
    // nearest ancestor of the failed item that exists.
    EXPECT_EQ(recorder.opened, (QList<QUrl>{QUrl::fromLocalFile(tree.path("sub")), QUrl::fromLocalFile(tree.path())}));
}

TEST_F(RenamingLogWindowTest, LongLinesWrapInTheWindowAndTheTextStaysAsWritten)
{
    // Two whole paths on one line, one of them a single word wider than the view.
    const QString deep = tree.path(QStringLiteral("a_folder_name_long_enough/to_run_past_the_edge/"
                                                  "of_a_narrow_log_window_without_any_space_in_it"));
    // The folder names contain no spaces, so the view cannot break the line inside them and must
    // wrap within a word.
    FilePtr far = File::fromPath(deep + QStringLiteral("/old name.txt"), false);
    far->setOldFilename(deep + QStringLiteral("/old name.txt"));
    far->setDestinationPath(deep + QStringLiteral("/the new name.txt"));
    RenamingLogWindowController wide(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    wide.writeReportWithFilesArray({far});
    // At 420 px wide, the deep path alone is wider than the viewport.
    wide.resize(420, 320);
    wide.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wide, 30000));

    QTextBrowser *view = wide.renamingLogTextView();
    // A maximum of 0 means there is nothing to scroll sideways, so the long line wrapped instead.
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    const QTextBlock entry = view->document()->find(QStringLiteral("the new name.txt")).block();
    ASSERT_TRUE(entry.isValid());
    ASSERT_NE(entry.layout(), nullptr);
    EXPECT_GT(entry.layout()->lineCount(), 1);
    for (int i = 0; i < entry.layout()->lineCount(); ++i)
        EXPECT_LE(entry.layout()->lineAt(i).naturalTextWidth(), view->viewport()->width());
    // Wrapping is the view's alone: no line break joins the text.
    EXPECT_EQ(view->toPlainText(), plainTextFromAttributedString(wide.textViewContentString()));
}

TEST_F(RenamingLogWindowTest, CloseEndsTheModalLoopAndPrintOffersThePrintDialog)
{
    bool printDialogShown = false;
    // The first answer receives the log itself. Its inner answer is registered before printBtn is
    // clicked, so it is waiting when the print dialog opens.
    answerNextModal([&](QWidget *window) {
        ASSERT_EQ(window, log.get());
        answerNextModal([&](QWidget *print) {
            printDialogShown = qobject_cast<QPrintDialog *>(print) != nullptr;
            // Rejecting the print dialog returns to the log's modal loop; the third answer then
            // clicks closeBtn, which ends it.
            static_cast<QDialog *>(print)->reject();
            answerNextModal([&](QWidget *) { button("closeBtn")->click(); });
        });
        button("printBtn")->click();
    });
    // Blocks until closeBtn ends the loop; all the answers above run inside it.
    log->runModal();
    EXPECT_TRUE(printDialogShown);
    EXPECT_FALSE(log->isVisible());
}

// A long report goes into the view in one edit: each later cursor edit, one
// per link to style it, laid the whole document out again. Meanwhile the
// pointer is busy. Names that are not UTF-8 are shown as read.
TEST(RenamingLogLoadTest, ALongReportGoesInWithOneChangeUnderABusyCursorAndKeepsItsText)
{
    FileList items;
    // Rows with i % 10 == 3 fail, which gives 150 failed and 1350 ready entries, plus the one
    // failed entry appended after the loop.
    for (int i = 0; i < 1500; ++i) {
        FilePtr file = listedItem(QStringLiteral("/t/folder/IMG_%1.JPG").arg(i), QStringLiteral("Holiday %1.jpg").arg(i),
                                  i % 10 == 3 ? RenamingState::Failed : RenamingState::Ready);
        file->setOldFilename(file->resourceUrlPath());
        file->setRenamingOtherError(QStringLiteral("the disk is full"));
        items.append(file);
    }
    // The last entry's path goes through QFile::decodeName; the test then checks that it still
    // gets link styling.
    items.append(listedItem(QFile::decodeName("/t/caf\xe9 \xff.txt"), QStringLiteral("cafe.txt"), RenamingState::Failed));

    RenamingLogWindowController log(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    QTextDocument *document = log.renamingLogTextView()->document();
    int changes = 0;
    bool busyAtEachChange = true;
    // The third argument is the number of characters added; a change that only removes text is not
    // counted.
    QObject::connect(document, &QTextDocument::contentsChange, [&](int, int, int added) {
        // Setting the margin and font of the empty document is no edit of the text.
        if (added == 0 || document->isEmpty())
            return;
        ++changes;
        const QCursor *cursor = QApplication::overrideCursor();
        // One missed check turns the flag false for good, so it proves the busy cursor was set at
        // every counted edit.
        busyAtEachChange = busyAtEachChange && cursor && cursor->shape() == Qt::WaitCursor;
    });
    // The report is written before show(), so the single edit happens during
    // writeReportWithFilesArray.
    log.writeReportWithFilesArray(items);
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log, 30000));

    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(busyAtEachChange);
    // The log opens at its top, on the main title.
    EXPECT_EQ(log.renamingLogTextView()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(log.renamingLogTextView()->textCursor().position(), 0);
    // The override cursor must be removed once loading ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(log.renamingLogTextView()->toPlainText(), plainTextFromAttributedString(log.textViewContentString()));
    const QTextCursor last = document->find(QFile::decodeName("/t/caf\xe9 \xff.txt"));
    ASSERT_FALSE(last.isNull());
    // The styled link reaches the very last entry, so styling covers the whole report, not only
    // its start.
    EXPECT_TRUE(last.charFormat().isAnchor());
    EXPECT_TRUE(last.charFormat().fontUnderline());
}

// One export case: a name used as the test's suffix, the filter to pick, and the file expected in
// the target folder.
struct ExportCase
{
    const char *name;
    int filterSteps; // presses of the Down key in the type pop-up
    const char *fileName;
};

class RenamingLogExportTest : public RenamingLogWindowTest, public ::testing::WithParamInterface<ExportCase>
{
};

TEST_P(RenamingLogExportTest, WritesTheChosenTypeAndANameWithoutExtensionGetsItsExtension)
{
    const ExportCase &c = GetParam();
    QTemporaryDir target;
    // The outer answer receives the log and clicks exportBtn; the inner answer is registered
    // first, so it receives the file dialog that click opens.
    answerNextModal([&](QWidget *) {
        answerNextModal([&](QWidget *window) {
            auto *dialog = qobject_cast<QFileDialog *>(window);
            ASSERT_NE(dialog, nullptr);
            // Saves into a temporary folder that is removed when the test ends.
            dialog->setDirectory(target.path());
            // These object names belong to the widgets of Qt's own QFileDialog; the ASSERTs stop
            // the test if either widget is not found.
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            // Zero presses keep the first filter (rich text); one press selects the second (plain
            // text).
            for (int i = 0; i < c.filterSteps; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            // The name is typed without an extension; the chosen filter must supply ".rtf" or
            // ".txt".
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("log"));
            // Accepting writes the file and returns to the log; the third answer then closes the
            // log so runModal returns.
            static_cast<QDialog *>(dialog)->accept();
            answerNextModal([&](QWidget *) { button("closeBtn")->click(); });
        });
        button("exportBtn")->click();
    });
    log->runModal();

    const QByteArray written = contentsOf(target.filePath(QString::fromLatin1(c.fileName)));
    // The expected file name decides which check applies: plain text is compared in full, RTF only
    // by markers.
    if (QByteArray(c.fileName).endsWith(".txt")) {
        EXPECT_EQ(QString::fromUtf8(written), plainTextFromAttributedString(log->textViewContentString()));
    } else {
        EXPECT_TRUE(written.startsWith("{\\rtf1")) << written.left(40).constData();
        EXPECT_TRUE(written.contains("Renaming errors:"));
        EXPECT_TRUE(written.contains("HYPERLINK"));
        // The link target appears as an encoded file URL inside the RTF hyperlink field.
        EXPECT_TRUE(written.contains(QUrl::fromLocalFile(tree.path("sub/new.txt")).toEncoded()));
    }
}

// The name function turns each case's name into the test's suffix, for example ".../richText".
INSTANTIATE_TEST_SUITE_P(Cases, RenamingLogExportTest, ::testing::Values(
    ExportCase{"richText", 0, "log.rtf"},
    ExportCase{"plainText", 1, "log.txt"}),
    [](const ::testing::TestParamInfo<ExportCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace quillon::testing

#include "RenamingLogWindowTest.moc"
