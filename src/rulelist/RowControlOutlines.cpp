/*
 * Redraws the outlines of framed controls in rule rows on top of the Fusion style's own outlines.
 * installOnControlsOf() sorts each descendant into a shape once and installs a single shared
 * filter on those that have a shape. The filter catches each paint event, lets the control paint
 * itself, then strokes the outline in a colour chosen against the row fill, which is asked for at
 * paint time. Under any other style, paint events pass through untouched.
 */
#include "rulelist/RowControlOutlines.h"

#include "platform/widgets/ThemeColors.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

namespace quillon {

namespace {

// Kinds of outline: indicator square, indicator circle, text field, number field (inset
// vertically) and plain frame; None means no redraw.
enum class Shape { None, Box, Circle, Field, NumberField, Frame };

// A frameless line edit, a non-editable or frameless pop-up, a frameless number field and a
// frameless scroll area all give None and so are never filtered.
Shape shapeOf(QWidget *control)
{
    if (qobject_cast<QCheckBox *>(control))
        return Shape::Box;
    if (qobject_cast<QRadioButton *>(control))
        return Shape::Circle;
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->hasFrame() ? Shape::Field : Shape::None;
    // An editable pop-up is framed as a field; the others are buttons.
    if (auto *popUp = qobject_cast<QComboBox *>(control))
        return popUp->isEditable() && popUp->hasFrame() ? Shape::Field : Shape::None;
    if (auto *number = qobject_cast<QAbstractSpinBox *>(control))
        return number->hasFrame() ? Shape::NumberField : Shape::None;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control))
        return area->frameWidth() > 0 ? Shape::Frame : Shape::None;
    return Shape::None;
}

bool drawnByFusion(const QWidget *control)
{
    // The control's own style is checked, case-insensitively, so a control styled differently from
    // the application is handled by its own style.
    return control->style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

} // namespace

RowControlOutlines::RowControlOutlines(QObject *parent, std::function<QColor()> rowFill)
    : QObject(parent), rowFill_(std::move(rowFill))
{
}

void RowControlOutlines::installOnControlsOf(QWidget *root, std::function<QColor()> rowFill)
{
    // Without a root or a fill callback, nothing is installed.
    if (!root || !rowFill)
        return;
    // One filter object serves every control and is deleted with the root. Controls added to the
    // root later are not covered, because the search runs only here.
    auto *outlines = new RowControlOutlines(root, std::move(rowFill));
    // findChildren() searches recursively, so controls nested in sub-widgets are included.
    for (QWidget *control : root->findChildren<QWidget *>()) {
        if (shapeOf(control) != Shape::None)
            control->installEventFilter(outlines);
    }
}

bool RowControlOutlines::eventFilter(QObject *watched, QEvent *event)
{
    // Only paint events on widgets are handled; everything else goes to the base filter, which
    // lets it through.
    if (event->type() != QEvent::Paint || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *control = static_cast<QWidget *>(watched);
    if (!drawnByFusion(control))
        return QObject::eventFilter(watched, event);
    // The control paints itself first; its outline then goes over the style's.
    watched->event(event);
    paintOutline(control);
    // Returning true keeps Qt from delivering the same paint event to the control a second time.
    return true;
}

void RowControlOutlines::paintOutline(QWidget *control) const
{
    // initFrom() copies the control's state, palette and rect; a button option also fits the
    // indicator queries below.
    QStyleOptionButton option;
    option.initFrom(control);
    const Shape shape = shapeOf(control);
    const bool focused = option.state & QStyle::State_HasFocus;
    // Where the style shows the focus, its highlight stays.
    const bool keyboardFocus = focused && (option.state & QStyle::State_KeyboardFocusChange);

    QPainter painter(control);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A one-pixel pen whose colour depends on the control's palette and on the row fill, asked for
    // afresh on every paint.
    painter.setPen(QPen(ThemeColors::controlOutline(control->palette(), rowFill_()), 1));
    painter.setBrush(Qt::NoBrush);
    // Fusion strokes through the middle of the outermost pixels.
    const auto inside = [](const QRect &rect, qreal dy = 0) {
        // Example: a 20×20 rect becomes 0.5 to 19.5 on both axes, so a 1-pixel pen covers whole
        // pixels; with dy 1 the top and bottom move to 1.5 and 18.5.
        return QRectF(rect).adjusted(0.5, 0.5 + dy, -0.5, -0.5 - dy);
    };
    switch (shape) {
    case Shape::Box:
    case Shape::Circle: {
        if (keyboardFocus)
            return;
        const bool box = shape == Shape::Box;
        // The control's style says where the indicator sits, so the stroke lands exactly on the
        // style's own outline.
        const QRect indicator = control->style()->subElementRect(
            box ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, control);
        if (box)
            painter.drawRect(inside(indicator));
        else
            painter.drawEllipse(inside(indicator));
        break;
    }
    case Shape::Field:
        // A focused field keeps the style's focus frame, whether the focus came by mouse or by
        // keyboard.
        if (!focused)
            painter.drawRoundedRect(inside(control->rect()), 2, 2);
        break;
    case Shape::NumberField:
        // Fusion draws a number field one pixel inside its top and bottom.
        if (!focused)
            painter.drawRoundedRect(inside(control->rect(), 1), 2, 2);
        break;
    case Shape::Frame:
        // Scroll-area frames get a square outline, drawn even when the control has the focus.
        painter.drawRect(inside(control->rect()));
        break;
    case Shape::None:
        break;
    }
}

} // namespace quillon
