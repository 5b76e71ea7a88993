#include "platform/widgets/ThemeColors.h"

namespace quillon {

namespace {

QColor mixed(const QColor &from, const QColor &to, qreal amount)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount);
}

} // namespace

bool ThemeColors::isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}

QColor ThemeColors::viewBackground(const QPalette &palette)
{
    return isDark(palette) ? palette.color(QPalette::Base) : QColor(Qt::white);
}

QColor ThemeColors::disabledFill(const QPalette &palette)
{
    if (!isDark(palette))
        return QColor(220, 220, 220);
    return mixed(palette.color(QPalette::Base), palette.color(QPalette::WindowText), 0.14);
}

QColor ThemeColors::rowFrame(const QPalette &palette)
{
    if (!isDark(palette))
        return QColor(211, 211, 211);
    return mixed(palette.color(QPalette::Base), palette.color(QPalette::WindowText), 0.3);
}

} // namespace quillon
