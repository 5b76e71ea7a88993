#pragma once

#include <QColor>
#include <QPalette>

namespace quillon {

// Colours of our own drawing that follow the desktop's light or dark look.
// A light theme gets the fixed colours; a dark one gets colours taken from
// its palette, so that its light text stays readable.
class ThemeColors
{
public:
    // Dark when the window's text is lighter than the window itself.
    static bool isDark(const QPalette &palette);

    // White under a light theme, the palette's base colour under a dark one.
    static QColor viewBackground(const QPalette &palette);
    // Light grey under a light theme; the base a little towards the text under a dark one.
    static QColor disabledFill(const QPalette &palette);
    // The frame around a rule row.
    static QColor rowFrame(const QPalette &palette);

    // How far apart two colours stand: the ratio of their relative
    // luminances (sRGB), from 1 (the same) to 21 (black and white).
    static double contrast(const QColor &a, const QColor &b);
    // The outline of a field or a check box or radio indicator drawn on
    // `background`: the background moved towards the palette's window text
    // until the two stand more than 3:1 apart (the window text itself when
    // even that is nearer).
    static QColor controlOutline(const QPalette &palette, const QColor &background);
    // The focus ring of a control drawn on `background`: the ring Fusion
    // draws (the highlight, darkened), made lighter or darker in its own hue
    // until it stands 4.5:1 from the background, further out than
    // controlOutline().
    static QColor focusRing(const QPalette &palette, const QColor &background);
};

} // namespace quillon
