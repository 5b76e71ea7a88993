/*
 * Tests autoResizeColumnsEqually on both a table and a tree through one template that takes the
 * view and its header. After the call, the columns must split the viewport width evenly and stay
 * user-resizable, and any later growth of the view must go to every column equally.
 */
#include "util/widgets/KVTableViewUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

using namespace quillon;

namespace {

template <class View>
void checkEqualColumns(View &view, QHeaderView *header)
{
    QStandardItemModel model(3, 4);
    view.setModel(&model);
    view.resize(420, 200);
    view.show();
    // Lets the view lay out so that the viewport has its real width before the columns are sized.
    QApplication::processEvents();
    KVTableViewUtil::autoResizeColumnsEqually(&view);

    auto widths = [&] {
        QList<int> out;
        for (int i = 0; i < header->count(); ++i)
            out << header->sectionSize(i);
        return out;
    };
    auto total = [&] {
        int sum = 0;
        for (int w : widths())
            sum += w;
        return sum;
    };
    const int viewport = view.viewport()->width();
    EXPECT_EQ(total(), viewport);
    for (int w : widths())
        EXPECT_LE(std::abs(w - viewport / 4), 3);
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);

    // The user widens one column; then the table grows by 200: each column gets 50 more.
    header->resizeSection(0, header->sectionSize(0) + 40);
    header->resizeSection(1, header->sectionSize(1) - 40);
    const QList<int> before = widths();
    view.resize(620, 200);
    QApplication::processEvents();
    const QList<int> after = widths();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after[i] - before[i], 50) << i;
    EXPECT_EQ(total(), view.viewport()->width());
    // The model is a local that is destroyed at return while the view lives on in the caller, so
    // the view is detached from it first.
    view.setModel(nullptr);
}

} // namespace

TEST(KVTableViewUtilTest, TableColumnsShareTheWidthEqually)
{
    QTableView table;
    checkEqualColumns(table, table.horizontalHeader());
}

TEST(KVTableViewUtilTest, TreeColumnsShareTheWidthEqually)
{
    QTreeView tree;
    checkEqualColumns(tree, tree.header());
}
