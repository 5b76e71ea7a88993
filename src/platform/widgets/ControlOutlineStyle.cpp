#include "platform/widgets/ControlOutlineStyle.h"

#include "platform/widgets/ControlBackdrop.h"
#include "platform/widgets/ThemeColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyleOption>
#include <QTextEdit>

namespace quillon {

namespace {

// What lies under a control, looked for from `from` upwards: the nearest
// widget that paints a fill of its own.
QColor backdropFrom(const QWidget *from, const QPalette &palette)
{
    for (const QWidget *w = from; w; w = w->parentWidget()) {
        if (const auto *backdrop = dynamic_cast<const ControlBackdrop *>(w))
            return backdrop->controlBackdrop();
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    }
    return palette.color(QPalette::Window);
}

// A field lies on its parent; an indicator on its button's own background.
QColor backdropUnderField(const QWidget *field, const QPalette &palette)
{
    return backdropFrom(field ? field->parentWidget() : nullptr, palette);
}

// The fill of a view item under its tick box.
QColor backdropUnderItem(const QStyleOptionViewItem &item, const QStyle *style, const QWidget *widget)
{
    const QPalette &palette = item.palette;
    if ((item.state & QStyle::State_Selected)
        && style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &item, widget))
        return palette.color(QPalette::Highlight);
    if (item.backgroundBrush.style() != Qt::NoBrush)
        return item.backgroundBrush.color();
    if (item.features & QStyleOptionViewItem::Alternate)
        return palette.color(QPalette::AlternateBase);
    return palette.color(QPalette::Base);
}

// A framed text view or token field; not a list, table or plain scroll area.
bool isTextField(const QWidget *widget)
{
    return qobject_cast<const QAbstractScrollArea *>(widget) && !qobject_cast<const QAbstractItemView *>(widget)
        && !qobject_cast<const QScrollArea *>(widget);
}

// The window that holds a pop-up's open list.
bool isPopUpList(const QWidget *widget)
{
    return widget && widget->isWindow() && qobject_cast<const QComboBox *>(widget->parentWidget());
}

// A text field the user types into; a read-only document view is no field
// that takes a ring.
bool isEditable(const QWidget *widget)
{
    if (const auto *edit = qobject_cast<const QTextEdit *>(widget))
        return !edit->isReadOnly();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return !edit->isReadOnly();
    return true;
}

bool showsKeyboardFocus(const QStyleOption *option)
{
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
}

// Fusion strokes through the middle of the outermost pixels of a rectangle.
QRectF strokeInside(const QRect &rect, qreal dy = 0)
{
    return QRectF(rect).adjusted(0.5, 0.5 + dy, -0.5, -0.5 - dy);
}

enum class Shape { Box, Circle, Field, Frame };

// The resting outline, or the focus ring where the style shows the focus.
void strokeOutline(QPainter *painter, Shape shape, const QRectF &rect, const QPalette &palette,
                   const QColor &backdrop, bool focused = false)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(focused ? ThemeColors::focusRing(palette, backdrop)
                                 : ThemeColors::controlOutline(palette, backdrop),
                         1));
    painter->setBrush(Qt::NoBrush);
    switch (shape) {
    case Shape::Box:
    case Shape::Frame:
        painter->drawRect(rect);
        break;
    case Shape::Circle:
        painter->drawEllipse(rect);
        break;
    case Shape::Field:
        painter->drawRoundedRect(rect, 2, 2);
        break;
    }
    painter->restore();
}

} // namespace

ControlOutlineStyle::ControlOutlineStyle(QStyle *base) : QProxyStyle(base) {}

void ControlOutlineStyle::installOnApplication()
{
    QStyle *present = QApplication::style();
    if (!present || qobject_cast<ControlOutlineStyle *>(present))
        return;
    QApplication::setStyle(new ControlOutlineStyle(present));
}

bool ControlOutlineStyle::overFusion() const
{
    const QStyle *style = baseStyle();
    while (const auto *proxy = qobject_cast<const QProxyStyle *>(style))
        style = proxy->baseStyle();
    return style && style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

void ControlOutlineStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                        const QWidget *widget) const
{
    const bool outlined = element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton
        || element == PE_IndicatorItemViewItemCheck || element == PE_FrameLineEdit
        || (element == PE_Frame && (isTextField(widget) || isPopUpList(widget)));
    if (!outlined || !option || !painter || !overFusion()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // Fusion rings the indicator only for the keyboard focus.
        if (!drawingItemCheck_)
            strokeOutline(painter, element == PE_IndicatorCheckBox ? Shape::Box : Shape::Circle,
                          strokeInside(option->rect), option->palette, backdropFrom(widget, option->palette),
                          showsKeyboardFocus(option));
        break;
    case PE_IndicatorItemViewItemCheck: {
        drawingItemCheck_ = true;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        drawingItemCheck_ = false;
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        const QColor backdrop =
            item ? backdropUnderItem(*item, this, widget) : option->palette.color(QPalette::Base);
        strokeOutline(painter, Shape::Box, strokeInside(option->rect), option->palette, backdrop);
        break;
    }
    case PE_FrameLineEdit:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        strokeOutline(painter, Shape::Field, strokeInside(option->rect), option->palette,
                      backdropUnderField(widget, option->palette), option->state & State_HasFocus);
        break;
    default:
        if (isPopUpList(widget)) {
            // Its items lie on the base colour, and so may what it opens over.
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            strokeOutline(painter, Shape::Frame, strokeInside(option->rect), option->palette,
                          option->palette.color(QPalette::Base));
            break;
        }
        if ((option->state & State_HasFocus) && isEditable(widget)) {
            // A focused text field shows the ring a focused line edit shows.
            drawPrimitive(PE_FrameLineEdit, option, painter, widget);
            break;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        strokeOutline(painter, Shape::Frame, strokeInside(option->rect), option->palette,
                      backdropUnderField(widget, option->palette));
        break;
    }
}

void ControlOutlineStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                             QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (!option || !painter || !overFusion())
        return;
    const bool hasFocus = option->state & State_HasFocus;
    if (control == CC_SpinBox) {
        // Fusion draws a number field one pixel inside its top and bottom.
        const auto *number = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
        if (number && number->frame)
            strokeOutline(painter, Shape::Field, strokeInside(option->rect, 1), option->palette,
                          backdropUnderField(widget, option->palette), hasFocus);
    } else if (control == CC_ComboBox) {
        // An editable pop-up is framed as a field and rings any focus; the
        // others are buttons, which ring only the keyboard's.
        const auto *popUp = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        if (popUp && popUp->frame)
            strokeOutline(painter, Shape::Field, strokeInside(option->rect), option->palette,
                          backdropUnderField(widget, option->palette),
                          popUp->editable ? hasFocus : showsKeyboardFocus(option));
    }
}

} // namespace quillon
