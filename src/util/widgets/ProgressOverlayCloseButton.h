#pragma once

#include <QPoint>
#include <QPushButton>
#include <QSize>

namespace quillon {

class ProgressOverlay;

// The overlay's close button: 20 by 20, showing the "Close" image, at the
// box's top right corner, 10 in from its right edge and 10 down from its top.
// A press sends hudCloseButtonClicked to the overlay's delegate.
class ProgressOverlayCloseButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int kSize = 20;
    static constexpr int kInset = 10;

    // Creates the button and adds it to the overlay; the overlay owns it.
    static ProgressOverlayCloseButton *addCloseButton(ProgressOverlay *hud);
    // The overlay's button, or null when none was added.
    static ProgressOverlayCloseButton *closeButtonOf(const ProgressOverlay *hud);

    // Origin of the button with the origin at the bottom left (W, H the
    // overlay, w, h the box, bw, bh the button, dx, dy the box's offsets).
    static QPoint originBottomLeft(QSize overlay, QSize box, QSize button, int dx, int dy);

    void closeButtonClicked();

private:
    explicit ProgressOverlayCloseButton(ProgressOverlay *hud);
    void place();

    ProgressOverlay *hud_;
};

} // namespace quillon
