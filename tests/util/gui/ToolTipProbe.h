#pragma once

#include <QCoreApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QWidget>

// The tooltip that hovering at pos (widget coordinates) brings up, or the
// empty text when none shows. A tip left from before is let go first.
inline QString toolTipAt(QWidget *widget, const QPoint &pos)
{
    QToolTip::hideText();
    QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000);
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QCoreApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}
