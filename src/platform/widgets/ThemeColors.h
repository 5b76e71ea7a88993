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
};

} // namespace quillon
