#pragma once

#include <QObject>

class QWidget;

namespace quillon {

// Keeps the wheel from changing number fields and pop-ups that the user is
// not editing: over such a control the wheel scrolls the rule list instead,
// so scrolling past an editor never alters its rule. A control takes the
// wheel once it has the keyboard focus (a click or Tab gives it that).
class ScrollWheelGuard : public QObject
{
    Q_OBJECT

public:
    // Guards every spin box and combo box inside `root`.
    static void installOnControlsOf(QWidget *root);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ScrollWheelGuard(QObject *parent) : QObject(parent) {}
};

} // namespace quillon
