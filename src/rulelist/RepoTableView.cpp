#include "rulelist/RepoTableView.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>

#include <algorithm>

namespace quillon {

// Sets up the palette table as a drag source and performs its drags. The constructor makes it a
// headerless, gridless, non-editable table that selects whole rows. startDrag() packs the selected
// rows through the model's mimeData(). It then runs the drag with the operations stored by
// setDraggingSourceOperationMask(), not the ones Qt passes in.
RepoTableView::RepoTableView(QWidget *parent) : QTableView(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setWordWrap(false);
    // No edit triggers, so a double click never opens an editor on a palette entry.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

void RepoTableView::startDrag(Qt::DropActions)
{
    if (!model() || !selectionModel())
        return;
    QModelIndexList indexes = selectionModel()->selectedRows();
    if (indexes.isEmpty())
        return;
    // Selection order is click order: the items go in row order.
    std::sort(indexes.begin(), indexes.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QMimeData *data = model()->mimeData(indexes);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // Only a single dragged row shows its icon as the drag image; a drag of several rows keeps the
    // default image.
    if (indexes.size() == 1) {
        const QIcon icon = indexes.first().data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull())
            drag->setPixmap(icon.pixmap(24, 24));
    }
    // Copy is the preferred action; the result of exec() is ignored, so whatever the drop does, no
    // row is removed.
    drag->exec(dragActions_, Qt::CopyAction);
}

} // namespace quillon
