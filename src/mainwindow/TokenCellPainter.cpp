#include "mainwindow/TokenCellPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace quillon {

namespace {

constexpr qreal kHeight = 13;
constexpr qreal kPadding = 13;

} // namespace

QFont TokenCellPainter::tokenFont()
{
    // Menlo where it is installed, else the system's monospaced face; sized
    // in pixels so that the capsule keeps its 13-unit height on any screen.
    QFont font;
    font.setFamilies({QStringLiteral("Menlo"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(11);
    return font;
}

QSizeF TokenCellPainter::cellSize(const JNTokenAttachmentCell &cell)
{
    const QFontMetricsF metrics(tokenFont());
    return {metrics.horizontalAdvance(cell.stringValue().value_or(QString())) + kPadding, kHeight};
}

void TokenCellPainter::drawWithFrame(QPainter &painter, const QRectF &frame, const JNTokenAttachmentCell &cell)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(frame.topLeft() + QPointF(0.5, 0.5), frame.size() - QSizeF(1, 1));
    const qreal radius = std::ceil(kHeight * 0.5);
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    const QColor fill = cell.myHighlighted() ? QColor(175, 82, 222) : QColor::fromRgbF(0.851f, 0.906f, 0.973f);
    painter.fillPath(path, fill);
    painter.setPen(QPen(QColor(110, 116, 114), 1));
    painter.drawPath(path);

    const QString text = cell.stringValue().value_or(QString());
    const QFont font = tokenFont();
    const QFontMetricsF metrics(font);
    const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Centred in the capsule; our frames are top-down, where the text's box
    // would otherwise start above the capsule.
    const QPointF origin(frame.x() + (frame.width() - textSize.width()) / 2,
                         frame.y() + (frame.height() - textSize.height()) / 2);
    painter.drawText(QRectF(origin, textSize), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

void TokenCellPainter::highlight(JNTokenAttachmentCell &cell, bool highlighted, const QRect &frame, QWidget *view)
{
    cell.setMyHighlighted(highlighted);
    if (view)
        view->update(frame);
}

} // namespace quillon
