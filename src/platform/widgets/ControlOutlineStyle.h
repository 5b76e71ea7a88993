#pragma once

#include <QProxyStyle>

namespace quillon {

// Fusion draws the outlines of fields, pop-ups and check box and radio
// indicators a little darker than the window colour: under a dark theme they
// vanish on the base colour of rows and tables and nearly so on the window,
// and under a light one they stand barely 2:1 apart from white. Its focus
// ring, the highlight darkened, may stand nearer still to a dark backdrop.
// Over Fusion, this style draws those outlines again, in the style's own
// place, in a colour that stands out from what lies under the control
// (ThemeColors::controlOutline), and where Fusion shows the focus, its ring
// in the highlight's hue, standing further out still (ThemeColors::focusRing);
// framed text fields get the ring of a line edit, and an open pop-up list an
// outline against its items' base. Over any other style everything is the
// base style's.
class ControlOutlineStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes ownership of `base`; without one, the application's default style.
    explicit ControlOutlineStyle(QStyle *base = nullptr);

    // Puts the style over the application's present one, which it keeps as
    // its base (a platform theme's own proxy included). Does nothing when the
    // application's style is one already.
    static void installOnApplication();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

private:
    bool overFusion() const;

    // Set while the base style draws an item view's tick box, which it draws
    // as a check box: that one is outlined against the item's fill instead.
    mutable bool drawingItemCheck_ = false;
};

} // namespace quillon
