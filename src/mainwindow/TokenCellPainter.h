#pragma once

#include "engine/JNTokenAttachmentCell.h"

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QWidget;

namespace quillon {

// Metrics and drawing of a token's cell: a light-blue capsule (purple while
// highlighted) with the key in a monospaced 11-point face.
class TokenCellPainter
{
public:
    TokenCellPainter() = delete;

    static QFont tokenFont();
    // cellSize: the key's width plus 13, height 13.
    static QSizeF cellSize(const JNTokenAttachmentCell &cell);
    // cellBaselineOffset
    static QPointF cellBaselineOffset() { return {-1, -3}; }
    // drawWithFrame:inView:
    static void drawWithFrame(QPainter &painter, const QRectF &frame, const JNTokenAttachmentCell &cell);
    // highlight:withFrame:inView: stores the state and repaints the frame.
    static void highlight(JNTokenAttachmentCell &cell, bool highlighted, const QRect &frame, QWidget *view);
};

} // namespace quillon
