#include "rulelist/CustomTableRowView.h"

#include <QPainter>

namespace quillon {

void CustomTableRowView::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    painter->save();
    drawBackgroundInRect(*painter, option.rect);
    if (option.state & QStyle::State_Selected)
        drawSelectionInRect(*painter, option.rect, option.palette.color(QPalette::Active, QPalette::Highlight));
    painter->restore();
}

void CustomTableRowView::drawBackgroundInRect(QPainter &painter, const QRectF &rect)
{
    painter.fillRect(rect, Qt::white);
    painter.setPen(QPen(QColor(211, 211, 211), kLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(kInset, kInset, -kInset, -kInset));
}

void CustomTableRowView::drawSelectionInRect(QPainter &painter, const QRectF &rect, const QColor &selectionColor)
{
    painter.setPen(QPen(selectionColor, kLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(kInset, kInset, -kInset, -kInset));
}

} // namespace quillon
