#include "rulelist/editors/ScrollWheelGuard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace quillon {

void ScrollWheelGuard::installOnControlsOf(QWidget *root)
{
    if (!root)
        return;
    auto *guard = new ScrollWheelGuard(root);
    QList<QWidget *> controls;
    for (QAbstractSpinBox *box : root->findChildren<QAbstractSpinBox *>())
        controls.append(box);
    for (QComboBox *box : root->findChildren<QComboBox *>())
        controls.append(box);
    for (QWidget *control : controls) {
        // The wheel alone never gives these controls the focus.
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(guard);
    }
}

bool ScrollWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *control = qobject_cast<QWidget *>(watched);
        if (control && !control->hasFocus()) {
            // Ignored, so the event travels on to the scrolling list.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quillon
