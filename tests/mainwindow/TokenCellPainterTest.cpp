/*
 * Checks the token capsule painter. The cell size follows the width of the token's text in the
 * token font, and the baseline offset is fixed. Drawing a cell into a white image gives one fill
 * colour, which changes once the cell is highlighted.
 */
#include "mainwindow/TokenCellPainter.h"

#include "engine/Tokens.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

using namespace quillon;

TEST(TokenCellPainter, SizeFollowsTheKey)
{
    const JNTokenAttachmentCell title(tokens::tokenAttachmentWithString(u"Title"_qs));
    const QSizeF size = TokenCellPainter::cellSize(title);
    EXPECT_EQ(size.height(), 13);
    // Width is the text's advance plus 13: a 30 px "Title" gives a 43 px cell; height is a fixed
    // 13.
    EXPECT_DOUBLE_EQ(size.width(), QFontMetricsF(TokenCellPainter::tokenFont()).horizontalAdvance(u"Title"_qs) + 13);
    const JNTokenAttachmentCell longer(tokens::tokenAttachmentWithString(u"Image width"_qs));
    // A longer key gives a wider cell.
    EXPECT_GT(TokenCellPainter::cellSize(longer).width(), size.width());
    EXPECT_EQ(TokenCellPainter::cellBaselineOffset(), QPointF(-1, -3));
}

TEST(TokenCellPainter, DrawsTheCapsuleAndItsHighlight)
{
    JNTokenAttachmentCell cell(tokens::tokenAttachmentWithString(u"T"_qs));
    // Each render starts from a fresh white 60 x 20 image, so the sampled pixel shows only the
    // current drawing.
    auto render = [&] {
        QImage image(60, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TokenCellPainter::drawWithFrame(painter, QRectF(0, 0, 60, 13), cell);
        painter.end();
        return image;
    };
    // Sample inside the capsule, away from the centred letter and the edge.
    EXPECT_EQ(render().pixel(8, 10), QColor::fromRgbF(0.851f, 0.906f, 0.973f).rgb());
    // The call gets an empty rectangle and no view; only the cell's highlight flag and the drawing
    // that follows are checked.
    TokenCellPainter::highlight(cell, true, QRect(), nullptr);
    EXPECT_TRUE(cell.myHighlighted());
    // Highlighting changes the fill sampled at the same pixel.
    EXPECT_EQ(render().pixel(8, 10), QColor(175, 82, 222).rgb());
}
