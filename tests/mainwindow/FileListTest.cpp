/*
 * Drives the main window's file list through its controller. The tests cover adding folders,
 * cancelling an add, closing the window during an add, drops from outside and drags within the
 * table, deletion through the key notification, sorting by column and by metadata key, the
 * metadata panel following the selection, and tooltips for cut names. The fixture records, in
 * order, each user-interaction notification name it observes in posted. Its helpers replace the
 * list directly or send real drag events to the table's viewport. The tests read delegate.updates
 * as the count of preview recomputations.
 */
#include "MainWindowFixture.h"

#include "mainwindow/FilesTableModel.h"
#include "mainwindow/MetaDataTableViewController.h"
#include "mainwindow/ToolbarController.h"
#include "platform/NotificationCenter.h"
#include "ui_MainWindow.h"
#include "util/gui/ToolTipProbe.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

using namespace quillon;
using namespace quillon::testing;

namespace {

class FileListTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Both names share one handler that captures its name, so posted shows which notifications
        // arrived and in what order.
        for (const char *name : {notifications::kUserInteractionDisabled, notifications::kUserInteractionEnabled}) {
            NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(name), &observerOwner,
                                                            [this, name](QObject *) { posted.append(QLatin1String(name)); });
        }
    }

    void setList(const QStringList &itemNames)
    {
        // Replaces the list wholesale, then calls updateFiles so the table picks up the new rows.
        files()->mutableFiles() = itemsNamed(itemNames);
        files()->updateFiles();
    }

    QList<QUrl> urlsOf(const QStringList &paths) const
    {
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls.append(QUrl::fromLocalFile(p));
        return urls;
    }

    // Drops data on the file table's viewport at the gap above `row`.
    bool dropAbove(int row, QMimeData *data, Qt::DropActions actions)
    {
        MyCustomTableView *table = files()->tableView();
        // A row inside the list is hit one pixel below its top edge, which is the gap above it. A
        // row at or past the end is hit five pixels below the last row, so with five rows, row 5
        // lands after E. The list must not be empty in that case.
        const int rows = int(files()->files().size());
        QPoint pos;
        if (row < rows)
            pos = QPoint(10, table->rowViewportPosition(row) + 1);
        else
            pos = QPoint(10, table->rowViewportPosition(rows - 1) + table->rowHeight(rows - 1) + 5);
        // Enter, move, then drop, as a real drag sends them; if the move is refused, no drop is
        // sent and the result is false.
        QDragEnterEvent enter(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &enter);
        QDragMoveEvent move(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &drop);
        return drop.isAccepted();
    }

    // Drags rows inside the table and drops them above `row`.
    bool moveRows(const QList<int> &rows, int row)
    {
        // The mime data is owned here. dragWillBegin marks the dragged rows before the drop, and
        // dragEnded runs whether or not the drop was accepted, so the tracked rows are always
        // cleared.
        std::unique_ptr<QMimeData> data(files()->mimeDataForRows(rows));
        files()->dragWillBegin(rows);
        const bool accepted = dropAbove(row, data.get(), Qt::MoveAction | Qt::CopyAction);
        files()->dragEnded();
        return accepted;
    }

    QObject observerOwner;
    QStringList posted;
};

TEST_F(FileListTest, AddingAFolderInsertsAtTheDropRowAndSkipsListedItems)
{
    touch(tree.path(), QStringLiteral("f/one.txt"));
    touch(tree.path(), QStringLiteral("f/two.txt"));
    showWindow();
    setList({"A", "B", "C"});
    const QList<QUrl> folder = urlsOf({tree.path() + QStringLiteral("/f")});

    // Row 1 is the insertion gap, so both files land between A and B. Exactly one disable/enable
    // pair is posted around the add.
    ASSERT_TRUE(addAndWait(folder, 1));
    EXPECT_EQ(names(files()->files()), (QStringList{"A", "one.txt", "two.txt", "B", "C"}));
    EXPECT_EQ(delegate.updates, 1);
    EXPECT_EQ(posted, (QStringList{"notificationUserInteractionDisabled", "notificationUserInteractionEnabled"}));
    EXPECT_TRUE(files()->files().at(1)->meta().has_value());
    EXPECT_EQ(files()->tableView()->model()->rowCount(), 5);

    // The same folder again adds nothing and still recomputes the preview.
    ASSERT_TRUE(addAndWait(folder, 5));
    EXPECT_EQ(files()->files().size(), 5);
    EXPECT_EQ(delegate.updates, 2);
    EXPECT_EQ(posted.size(), 4);
}

TEST_F(FileListTest, AddModeIsReadFromThePopUp)
{
    touch(tree.path(), QStringLiteral("f/x.txt"));
    touch(tree.path(), QStringLiteral("f/sub/y.txt"));
    // Index 3 picks a mode that lists the subfolder itself as well as the file inside it.
    window->toolbarController()->filesAddModePopUpButton()->setCurrentIndex(3); // tag 4, mode 3
    ASSERT_TRUE(addPathsAndWait({tree.path() + QStringLiteral("/f")}));
    EXPECT_EQ(names(files()->files()), (QStringList{"sub", "y.txt", "x.txt"}));
    EXPECT_TRUE(files()->files().at(0)->isFolder());
}

TEST_F(FileListTest, CancelledAddInsertsNothing)
{
    touch(tree.path(), QStringLiteral("f/x.txt"));
    setList({"A"});
    // Starts the add without waiting, so the cancel below reaches the running batch.
    files()->addFilesOrFolders(urlsOf({tree.path() + QStringLiteral("/f")}), 0);
    // The worker waits for the main thread to read the add mode, so the
    // close button is pressed before it reaches the first URL.
    files()->hudCloseButtonClicked();
    // Waits up to 30 seconds for the progress HUD to go away, which marks the end of the batch.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !files()->progressHud(); }, 30000));
    EXPECT_EQ(names(files()->files()), (QStringList{"A"}));
    EXPECT_EQ(delegate.updates, 0);
    EXPECT_EQ(posted, (QStringList{"notificationUserInteractionDisabled", "notificationUserInteractionEnabled"}));
    // A cancelled add leaves both the add and the rename cancel flags set.
    EXPECT_TRUE(files()->addFilesOrFoldersCancelFlag());
    EXPECT_TRUE(files()->renameFilesOrFoldersCancelFlag());
}

TEST_F(FileListTest, ClosingTheWindowDuringAnAddWaitsForTheWorker)
{
    touch(tree.path(), QStringLiteral("f/x.txt"));
    showWindow();
    files()->addFilesOrFolders(urlsOf({tree.path() + QStringLiteral("/f")}), 0);
    // While the worker runs, close() refuses and sets the add cancel flag; the window then closes
    // on its own once the worker has finished.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(files()->addFilesOrFoldersCancelFlag());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 30000));
    EXPECT_TRUE(files()->files().isEmpty());
}

TEST_F(FileListTest, DropsFromAFileManagerGoAboveARow)
{
    const QString a = touch(tree.path(), QStringLiteral("dropped.txt"));
    showWindow();
    setList({"A", "B", "C"});
    QMimeData data;
    // The web URL is not a local file and is left out; only the local file is added.
    data.setUrls({QUrl::fromLocalFile(a), QUrl(QStringLiteral("https://example.org/x"))});
    ASSERT_TRUE(dropAbove(2, &data, Qt::CopyAction));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !files()->progressHud(); }, 30000));
    EXPECT_EQ(names(files()->files()), (QStringList{"A", "B", "dropped.txt", "C"}));

    // Not while a batch runs, never onto a row, nothing without file URLs.
    files()->setDragListener(false);
    EXPECT_FALSE(dropAbove(0, &data, Qt::CopyAction));
    files()->setDragListener(true);
    // Passing true in the last argument means the drop targets a row itself, which is refused; a
    // drop between rows is accepted as a copy.
    EXPECT_EQ(files()->validateDrop(&data, Qt::CopyAction, 1, true), Qt::IgnoreAction);
    EXPECT_EQ(files()->validateDrop(&data, Qt::CopyAction, 1, false), Qt::CopyAction);
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    EXPECT_EQ(files()->validateDrop(&text, Qt::CopyAction, 1, false), Qt::IgnoreAction);
}

// The dragged rows, the gap they are dropped above, whether the drop is accepted, and the
// resulting order of A to E.
struct MoveCase {
    QList<int> rows;
    int dropRow;
    bool accepted;
    QStringList expected;
};

class FileListMoves : public FileListTest, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(FileListMoves, ReorderByDrag)
{
    showWindow();
    setList({"A", "B", "C", "D", "E"});
    const MoveCase &c = GetParam();
    EXPECT_EQ(moveRows(c.rows, c.dropRow), c.accepted);
    EXPECT_EQ(names(files()->files()), c.expected);
    // Only an accepted move recomputes the preview.
    EXPECT_EQ(delegate.updates, c.accepted ? 1 : 0);
    EXPECT_FALSE(files()->currentlyDraggedObjects());
}

INSTANTIATE_TEST_SUITE_P(
    Moves, FileListMoves,
    ::testing::Values(MoveCase{{0, 1}, 4, true, {"C", "D", "A", "B", "E"}},
                      MoveCase{{3, 4}, 1, true, {"A", "D", "E", "B", "C"}},
                      MoveCase{{1, 2, 3}, 4, false, {"A", "B", "C", "D", "E"}},
                      MoveCase{{1, 2, 3}, 2, false, {"A", "B", "C", "D", "E"}},
                      MoveCase{{1, 2, 3}, 5, true, {"A", "E", "B", "C", "D"}},
                      MoveCase{{1, 3}, 0, true, {"B", "D", "A", "C", "E"}},
                      MoveCase{{4}, 0, true, {"E", "A", "B", "C", "D"}}));

TEST_F(FileListTest, DragWritesOneRowNumberPerRowAndTracksTheBlock)
{
    setList({"A", "B", "C", "D", "E"});
    std::unique_ptr<QMimeData> data(files()->mimeDataForRows({1, 3}));
    // The rows are written as text, separated by newlines, with no trailing newline.
    EXPECT_EQ(data->data(QStringLiteral("public.filerow")), QByteArray("1\n3"));
    files()->dragWillBegin({1, 3});
    // The range runs from the first to the last dragged row: rows 1 and 3 give location 1 and
    // length 3, even though row 2 is not dragged.
    EXPECT_EQ(files()->objectRange().location, 1);
    EXPECT_EQ(files()->objectRange().length, 3);
    EXPECT_EQ(names(*files()->currentlyDraggedObjects()), (QStringList{"B", "D"}));
    files()->dragEnded();
    EXPECT_EQ(files()->objectRange().length, 0);
}

TEST_F(FileListTest, DeleteKeyRemovesTheSelectedRowsThroughTheNotification)
{
    showWindow();
    setList({"A", "B", "C", "D"});
    // The rules controller's part: tag 10 removes the selected files.
    NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(notifications::kTableViewDeleteKey),
                                                    &observerOwner, [this](QObject *table) {
                                                        auto *view = qobject_cast<MyCustomTableView *>(table);
                                                        if (view && view->tag() == 10)
                                                            files()->deleteSelected();
                                                    });
    MyCustomTableView *table = files()->tableView();
    table->selectionModel()->select(table->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Rows 1 and 3 are selected, so B and D go and the model shrinks to two rows.
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(names(files()->files()), (QStringList{"A", "C"}));
    EXPECT_EQ(delegate.updates, 1);
    EXPECT_EQ(table->model()->rowCount(), 2);

    table->selectAll();
    // Backspace deletes too. Emptying the list leaves the metadata panel with no dictionary.
    QTest::keyClick(table, Qt::Key_Backspace);
    EXPECT_TRUE(files()->files().isEmpty());
    EXPECT_EQ(delegate.updates, 2);
    EXPECT_FALSE(window->metaDataTableViewController()->metaDictData());
}

TEST_F(FileListTest, SortingByAMetadataKey)
{
    setList({"ten", "text-b", "nine", "none", "hundred", "text-a", "also-none", "neg"});
    const QHash<QString, QString> values = {{"ten", "10"},         {"nine", "9"},         {"hundred", "100"},
                                            {"text-b", "b"},       {"text-a", "B"},       {"neg", "-2.5"}};
    for (const FilePtr &f : files()->files()) {
        MetaDictionary meta;
        if (values.contains(f->resourceLastComponent()))
            meta.insert(QStringLiteral("Size"), values.value(f->resourceLastComponent()));
        // "none" gets an empty dictionary while "also-none" gets no metadata at all; both have no
        // Size and sort last, in their former order.
        if (f->resourceLastComponent() != QStringLiteral("also-none"))
            f->setMeta(meta);
    }
    // "nine" is at row 2. The earlier selections are cleared so that only what the sort reports is
    // checked.
    files()->selectRow(2);
    delegate.selected.clear();
    files()->shouldSortFilesByMetaKey(QStringLiteral("Size"));
    // Numbers by value, then texts by code units, then items without a value
    // in their former order.
    EXPECT_EQ(names(files()->files()),
              (QStringList{"neg", "nine", "ten", "hundred", "text-a", "text-b", "none", "also-none"}));
    EXPECT_EQ(delegate.updates, 1);
    // The selection keeps its row number and not its item, so row 2 now holds "ten", and the panel
    // shows its value of 10.
    EXPECT_EQ(files()->selectedRow(), 2);
    ASSERT_EQ(delegate.selected.size(), 1);
    EXPECT_EQ(delegate.selected.first()->resourceLastComponent(), QStringLiteral("ten"));
    EXPECT_EQ(window->metaDataTableViewController()->metaDictData()->value(QStringLiteral("Size")), QStringLiteral("10"));
}

TEST_F(FileListTest, SortingByAColumnKeepsTheRowNumber)
{
    showWindow();
    setList({"b10.txt", "B2.txt", "a.txt", "c.txt"});
    files()->selectRow(2);
    delegate.selected.clear();
    window->ui()->filesTableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    // Names compare without case and with digits as numbers, so B2 (2) comes before b10 (10) and
    // a.txt comes first.
    EXPECT_EQ(names(files()->files()), (QStringList{"a.txt", "B2.txt", "b10.txt", "c.txt"}));
    // Row 2 stays selected and now holds b10.txt.
    EXPECT_EQ(files()->selectedRow(), 2);
    ASSERT_EQ(delegate.selected.size(), 1);
    EXPECT_EQ(delegate.selected.first()->resourceLastComponent(), QStringLiteral("b10.txt"));
    window->ui()->filesTableView->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    EXPECT_EQ(names(files()->files()), (QStringList{"c.txt", "b10.txt", "B2.txt", "a.txt"}));
    EXPECT_EQ(delegate.updates, 2);
}

TEST_F(FileListTest, TheSortIndicatorGoesOnceTheOrderNoLongerFollowsIt)
{
    showWindow();
    QHeaderView *header = window->ui()->filesTableView->horizontalHeader();
    // Each call rebuilds b, c, a and sorts it by name, so each scenario below starts with the
    // indicator on column 0.
    const auto sortByName = [&] {
        setList({"b", "c", "a"});
        header->setSortIndicator(0, Qt::AscendingOrder);
        ASSERT_EQ(names(files()->files()), (QStringList{"a", "b", "c"}));
        ASSERT_EQ(header->sortIndicatorSection(), 0);
    };
    sortByName();
    // Dropping a at the end undoes the order, so the indicator goes (section -1).
    ASSERT_TRUE(moveRows({0}, 3));
    EXPECT_EQ(names(files()->files()), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(header->sortIndicatorSection(), -1);

    sortByName();
    // A sort by a metadata key also clears the column indicator.
    files()->shouldSortFilesByMetaKey(QStringLiteral("Size"));
    EXPECT_EQ(header->sortIndicatorSection(), -1);

    sortByName();
    // A new file breaks the name order in the same way.
    ASSERT_TRUE(addPathsAndWait({touch(tree.path(), QStringLiteral("0.txt"))}));
    EXPECT_EQ(header->sortIndicatorSection(), -1);

    // A click on the header sorts again and shows it.
    const int updates = delegate.updates;
    // The click lands five pixels into section 0, half way down the header.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(delegate.updates, updates + 1);
    EXPECT_EQ(names(files()->files()).first(), QStringLiteral("0.txt"));
}

TEST_F(FileListTest, TheMetadataTableFollowsTheSelection)
{
    showWindow();
    const QString image = tree.path() + QStringLiteral("/pic.png");
    QImage(300, 150, QImage::Format_RGB32).save(image);
    ASSERT_TRUE(addPathsAndWait({image, touch(tree.path(), QStringLiteral("plain.txt"))}));
    MetaDataTableViewController *meta = window->metaDataTableViewController();
    QTableView *table = meta->tableView();
    const int names = table->model()->rowCount();
    ASSERT_GT(names, 0);
    // Before any selection, the value column is empty.
    EXPECT_EQ(table->model()->data(table->model()->index(0, 1)).toString(), QString());

    files()->selectRow(0);
    ASSERT_TRUE(meta->metaDictData());
    EXPECT_EQ(delegate.selected.size(), 1);
    EXPECT_EQ(*meta->metaDictData(), *files()->files().at(0)->meta());
    const QPixmap preview = window->ui()->filePreviewImageView->pixmap();
    // The 300 by 150 image is scaled down to 114 by 57, keeping its 2:1 shape.
    EXPECT_EQ(preview.size(), QSize(114, 57)); // the image itself, scaled to fit

    // The File category lists other names with the same item's values.
    meta->metaCategorySegmentControl()->setSelectedSegment(4);
    meta->didChangeSegmentedControl();
    EXPECT_EQ(table->model()->rowCount(), 12);
    EXPECT_TRUE(meta->metaDictData());
    int filled = 0;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        filled += table->model()->data(table->model()->index(r, 1)).toString().isEmpty() ? 0 : 1;
    EXPECT_GT(filled, 0);

    // Two rows: names stay, values go, the generic image shows.
    files()->tableView()->selectAll();
    // With two rows selected there is no single dictionary, so the names stay and their values are
    // emptied.
    EXPECT_FALSE(meta->metaDictData());
    EXPECT_EQ(table->model()->rowCount(), 12);
    EXPECT_EQ(table->model()->data(table->model()->index(0, 1)).toString(), QString());
    EXPECT_EQ(delegate.selected.size(), 1);

    // A double-click on a name sorts by it; outside the rows nothing.
    meta->doubleClick(-1);
    EXPECT_EQ(delegate.updates, 1);
    meta->doubleClick(0);
    EXPECT_EQ(delegate.updates, 2);
}

// A name cut short by its column shows whole as the cell's tooltip; a
// name in full sight has none.
TEST_F(FileListTest, CutNamesShowWholeAsTooltips)
{
    const QString longName = QStringLiteral("a-very-long-file-name-that-no-narrow-column-shows-in-full.txt");
    setList({QStringLiteral("a.txt"), longName});
    files()->files()[0]->setDestinationPath(QStringLiteral("/nowhere/b.txt"));
    files()->files()[1]->setDestinationPath(QStringLiteral("/nowhere/new-") + longName);
    files()->updateFiles();
    showWindow();
    MyCustomTableView *table = files()->tableView();
    // Without stretching, the last column keeps its set width, so both name columns stay 150
    // pixels wide and the long name is cut.
    table->horizontalHeader()->setStretchLastSection(false);
    table->setColumnWidth(FilesTableModel::CurrentNameColumn, 150);
    table->setColumnWidth(FilesTableModel::NewNameColumn, 150);
    const auto cellCentre = [table](int row, int column) {
        return table->visualRect(table->model()->index(row, column)).center();
    };
    // Short names fit, so their cells have no tooltip.
    EXPECT_EQ(toolTipAt(table->viewport(), cellCentre(0, FilesTableModel::NewNameColumn)), QString());
    EXPECT_EQ(toolTipAt(table->viewport(), cellCentre(0, FilesTableModel::CurrentNameColumn)), QString());
    // The new-name tooltip is the last component of the destination path, not the whole path.
    EXPECT_EQ(toolTipAt(table->viewport(), cellCentre(1, FilesTableModel::NewNameColumn)),
              QStringLiteral("new-") + longName);
    EXPECT_EQ(toolTipAt(table->viewport(), cellCentre(1, FilesTableModel::CurrentNameColumn)), longName);
}

} // namespace
