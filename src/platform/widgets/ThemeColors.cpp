#include "platform/widgets/ThemeColors.h"

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

QColor mixed(const QColor &from, const QColor &to, qreal amount)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount);
}

double relativeLuminance(const QColor &c)
{
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrastOfLuminances(double la, double lb)
{
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Above the 3:1 asked of outlines, so that the softened edge pixels of a
// round indicator stay above it too.
constexpr double kOutlineContrast = 3.6;
// A ring replaces the outline where it shows: it stands out further still.
constexpr double kFocusRingContrast = 4.5;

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

double ThemeColors::contrast(const QColor &a, const QColor &b)
{
    return contrastOfLuminances(relativeLuminance(a), relativeLuminance(b));
}

QColor ThemeColors::controlOutline(const QPalette &palette, const QColor &background)
{
    const QColor text = palette.color(QPalette::WindowText);
    const double lb = relativeLuminance(background);
    const auto contrastWithBackground = [lb](const QColor &c) { return contrastOfLuminances(relativeLuminance(c), lb); };
    if (contrastWithBackground(text) <= kOutlineContrast)
        return text;
    // The contrast grows steadily on the way to the text: halve the step.
    qreal low = 0, high = 1;
    for (int i = 0; i < 12; ++i) {
        const qreal amount = (low + high) / 2;
        if (contrastWithBackground(mixed(background, text, amount)) < kOutlineContrast)
            low = amount;
        else
            high = amount;
    }
    return mixed(background, text, high);
}

QColor ThemeColors::focusRing(const QPalette &palette, const QColor &background)
{
    // As Fusion derives its focus ring from the highlight.
    QColor ring = palette.color(QPalette::Highlight).darker(125);
    if (ring.value() > 160)
        ring.setHsl(ring.hslHue(), ring.hslSaturation(), 160);
    const double lb = relativeLuminance(background);
    const auto contrastWithBackground = [lb](const QColor &c) { return contrastOfLuminances(relativeLuminance(c), lb); };
    if (contrastWithBackground(ring) >= kFocusRingContrast)
        return ring;
    // Away from the background: lighter on a dark one, darker on a light one.
    const qreal hue = ring.hslHueF(), saturation = ring.hslSaturationF(), from = ring.lightnessF();
    const qreal to = contrastWithBackground(Qt::white) >= contrastWithBackground(Qt::black) ? 1.0 : 0.0;
    const auto at = [&](qreal amount) { return QColor::fromHslF(hue, saturation, from + (to - from) * amount); };
    // At the far end it is white or black, the farthest any colour gets.
    if (contrastWithBackground(at(1)) < kFocusRingContrast)
        return at(1);
    qreal low = 0, high = 1;
    for (int i = 0; i < 12; ++i) {
        const qreal amount = (low + high) / 2;
        if (contrastWithBackground(at(amount)) < kFocusRingContrast)
            low = amount;
        else
            high = amount;
    }
    return at(high);
}

} // namespace quillon
