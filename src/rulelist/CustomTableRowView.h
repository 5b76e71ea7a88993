#pragma once

#include <QStyledItemDelegate>

namespace quillon {

// Draws the rule table's rows: white (the base colour on a dark theme) with a
// light grey frame inset by 5.5 points, framed in the selection colour when
// selected and nothing filled.
// A selected row looks the same whether or not the table has the focus.
class CustomTableRowView : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr qreal kInset = 5.5;
    static constexpr qreal kLineWidth = 2;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    static void drawBackgroundInRect(QPainter &painter, const QRectF &rect, const QPalette &palette);
    static void drawSelectionInRect(QPainter &painter, const QRectF &rect, const QColor &selectionColor);
};

} // namespace quillon
