/*
 * Paints the widget's exposed area with the theme's view background before the base class paints.
 */
#include "mainwindow/WhiteNSView.h"

#include "platform/widgets/ThemeColors.h"

#include <QPaintEvent>
#include <QPainter>

namespace quillon {

void WhiteNSView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), ThemeColors::viewBackground(palette()));
    QWidget::paintEvent(event);
}

} // namespace quillon
