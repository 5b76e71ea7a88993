#include "mainwindow/WhiteNSView.h"

#include <QPaintEvent>
#include <QPainter>

namespace quillon {

void WhiteNSView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    QWidget::paintEvent(event);
}

} // namespace quillon
