/*
 * Table view that hands drags and drops to a TableDragDropHandler and draws its own drop line.
 * dropTargetAt turns a pointer position into a row plus an on-row flag. The same target feeds
 * validateDrop on every move and again at the drop, which then goes to acceptDrop. indicatorRow_
 * holds the row where the line is drawn, or -1 for none. It is set while moving and cleared on
 * leave or drop. The keys that delete rows are posted as a notification instead of going to the
 * base view.
 */
#include "mainwindow/MyCustomTableView.h"

#include "platform/NotificationCenter.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace quillon {

MyCustomTableView::MyCustomTableView(QWidget *parent) : QTableView(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Qt's own indicator is off because paintEvent draws a line of its own.
    setDropIndicatorShown(false);
    viewport()->setAcceptDrops(true);
}

bool MyCustomTableView::isDeleteKey(int key)
{
    return key == Qt::Key_Backspace || key == Qt::Key_Delete;
}

void MyCustomTableView::keyPressEvent(QKeyEvent *event)
{
    if (isDeleteKey(event->key())) {
        // This view is posted as the sender; accepting keeps the base view from handling the key
        // too.
        NotificationCenter::defaultCenter().post(QString::fromLatin1(notifications::kTableViewDeleteKey), this);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

MyCustomTableView::DropTarget MyCustomTableView::dropTargetAt(const QPoint &pos) const
{
    const int rows = model() ? model()->rowCount() : 0;
    const int row = rowAt(pos.y());
    // Below the last row, or in an empty table, the drop goes to the end, at index rows.
    if (row < 0)
        return {rows, false};
    const int top = rowViewportPosition(row);
    const int height = rowHeight(row);
    // Worked example: for a row of height 20 at top 60, the margin is max(2, 5) = 5. y 60 to 64
    // gives {row, above}, y 75 to 79 gives {row + 1, above}, and y 65 to 74 gives {row, onto}.
    // Rows under 8 high keep a 2-pixel margin.
    const int margin = std::max(2, height / 4);
    if (pos.y() < top + margin)
        return {row, false};
    if (pos.y() >= top + height - margin)
        return {row + 1, false};
    return {row, true};
}

void MyCustomTableView::startDrag(Qt::DropActions supportedActions)
{
    if (!handler_ || !selectionModel())
        return;
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty())
        return;
    // Sorted because the handler expects the rows in ascending order.
    std::sort(rows.begin(), rows.end());
    // A null result from the handler cancels the drag before dragWillBegin is called.
    QMimeData *data = handler_->mimeDataForRows(rows);
    if (!data)
        return;
    handler_->dragWillBegin(rows);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // Offers only move and copy out of what the caller allows, with move as the default. exec
    // returns once the drag is over, so dragEnded always follows it.
    drag->exec(supportedActions & (Qt::MoveAction | Qt::CopyAction), Qt::MoveAction);
    handler_->dragEnded();
}

bool MyCustomTableView::handleDragMove(QDropEvent *event)
{
    if (!handler_)
        return false;
    const DropTarget target = dropTargetAt(event->position().toPoint());
    const Qt::DropAction action =
        handler_->validateDrop(event->mimeData(), event->possibleActions(), target.row, target.onRow);
    // A rejected position hides the line; the viewport repaints only when the row changes.
    const int indicator = action == Qt::IgnoreAction ? -1 : target.row;
    if (indicator != indicatorRow_) {
        indicatorRow_ = indicator;
        viewport()->update();
    }
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

void MyCustomTableView::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering is accepted so that moves inside the table keep being
    // asked; each position is validated on its own.
    if (!handler_) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Any ignore from handleDragMove is overridden by the accept below, while the line and the
    // drop action it set remain.
    handleDragMove(event);
    event->accept();
}

void MyCustomTableView::dragMoveEvent(QDragMoveEvent *event)
{
    handleDragMove(event);
}

void MyCustomTableView::dragLeaveEvent(QDragLeaveEvent *event)
{
    clearIndicator();
    event->accept();
}

void MyCustomTableView::dropEvent(QDropEvent *event)
{
    clearIndicator();
    if (!handler_) {
        event->ignore();
        return;
    }
    const DropTarget target = dropTargetAt(event->position().toPoint());
    // Validated again because the drop position may differ from the last move.
    const Qt::DropAction action =
        handler_->validateDrop(event->mimeData(), event->possibleActions(), target.row, target.onRow);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    handler_->acceptDrop(event->mimeData(), event->possibleActions(), target.row, target.onRow);
    event->accept();
}

void MyCustomTableView::clearIndicator()
{
    if (indicatorRow_ >= 0) {
        indicatorRow_ = -1;
        viewport()->update();
    }
}

void MyCustomTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (indicatorRow_ < 0)
        return;
    // An indicator at the row count goes under the last row; in an empty table it goes at the top.
    const int rows = model() ? model()->rowCount() : 0;
    int y = 0;
    if (indicatorRow_ < rows)
        y = rowViewportPosition(indicatorRow_);
    else if (rows > 0)
        y = rowViewportPosition(rows - 1) + rowHeight(rows - 1);
    // Painted after the base class so the two-pixel highlight line lies over the cells.
    QPainter p(viewport());
    p.setPen(QPen(palette().highlight().color(), 2));
    p.drawLine(0, y, viewport()->width(), y);
}

} // namespace quillon
