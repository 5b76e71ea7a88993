/*
 * Paints a table row as a filled background inside an inset frame. A selected row gets a second
 * inset frame, in the active highlight color, drawn over the first. The index is not used.
 */
#include "rulelist/CustomTableRowView.h"

#include "platform/widgets/ThemeColors.h"

#include <QPainter>

namespace quillon {

void CustomTableRowView::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // save/restore keeps these pen and brush changes from leaking into later painting.
    painter->save();
    drawBackgroundInRect(*painter, option.rect, option.palette);
    if (option.state & QStyle::State_Selected)
        drawSelectionInRect(*painter, option.rect, option.palette.color(QPalette::Active, QPalette::Highlight));
    painter->restore();
}

void CustomTableRowView::drawBackgroundInRect(QPainter &painter, const QRectF &rect, const QPalette &palette)
{
    painter.fillRect(rect, ThemeColors::viewBackground(palette));
    painter.setPen(QPen(ThemeColors::rowFrame(palette), kLineWidth));
    painter.setBrush(Qt::NoBrush);
    // Inset by kInset on every side so the frame stays inside the row's rect.
    painter.drawRect(rect.adjusted(kInset, kInset, -kInset, -kInset));
}

void CustomTableRowView::drawSelectionInRect(QPainter &painter, const QRectF &rect, const QColor &selectionColor)
{
    painter.setPen(QPen(selectionColor, kLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(kInset, kInset, -kInset, -kInset));
}

} // namespace quillon
