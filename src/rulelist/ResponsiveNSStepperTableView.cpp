#include "rulelist/ResponsiveNSStepperTableView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>

namespace quillon {

ResponsiveNSStepperTableView::ResponsiveNSStepperTableView(QWidget *parent) : MyCustomTableView(parent)
{
    setTag(kTableTag);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Tab belongs to the editors in the rows: it moves the focus to the next
    // control instead of moving the current row.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

void ResponsiveNSStepperTableView::mousePressEvent(QMouseEvent *event)
{
    // The table would select the row under a right-click.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    MyCustomTableView::mousePressEvent(event);
}

void ResponsiveNSStepperTableView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    MyCustomTableView::mouseReleaseEvent(event);
}

void ResponsiveNSStepperTableView::contextMenuEvent(QContextMenuEvent *event)
{
    const QPoint pos = viewport()->mapFrom(this, event->pos());
    Q_EMIT contextMenuRequestedForRow(rowAt(pos.y()), event->globalPos());
    event->accept();
}

} // namespace quillon
