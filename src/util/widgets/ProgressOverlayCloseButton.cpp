/*
 * Adds a flat, focusless close button to a progress overlay and keeps it placed on the overlay's
 * box. addCloseButton creates at most one button per overlay and places and shows it. After that,
 * every laidOut signal from the overlay calls place again. The position is worked out in
 * bottom-left coordinates by originBottomLeft and then flipped into Qt's top-down coordinates. A
 * click goes on to the overlay's delegate, if one is set.
 */
#include "util/widgets/ProgressOverlayCloseButton.h"

#include "platform/widgets/ProgressOverlay.h"

#include <QIcon>

#include <cmath>

namespace quillon {

// The overlay is the parent widget, so it owns and deletes the button.
ProgressOverlayCloseButton::ProgressOverlayCloseButton(ProgressOverlay *hud) : QPushButton(hud), hud_(hud)
{
    setObjectName(QStringLiteral("hudCloseButton"));
    setFixedSize(kSize, kSize);
    setFlat(true);
    // NoFocus keeps a click from taking keyboard focus away from the overlay's other widgets.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setIcon(QIcon(QStringLiteral(":/images/Close.png")));
    setIconSize(QSize(kSize, kSize));
    setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
    setToolTip(tr("Cancel"));
    connect(this, &QPushButton::clicked, this, &ProgressOverlayCloseButton::closeButtonClicked);
    // Re-places the button whenever the overlay lays itself out again, for example after a resize.
    connect(hud, &ProgressOverlay::laidOut, this, &ProgressOverlayCloseButton::place);
}

ProgressOverlayCloseButton *ProgressOverlayCloseButton::addCloseButton(ProgressOverlay *hud)
{
    if (!hud)
        return nullptr;
    // A second call returns the button already on the overlay instead of adding another.
    if (auto *existing = closeButtonOf(hud))
        return existing;
    auto *button = new ProgressOverlayCloseButton(hud);
    button->place();
    button->show();
    return button;
}

ProgressOverlayCloseButton *ProgressOverlayCloseButton::closeButtonOf(const ProgressOverlay *hud)
{
    // Finds the first direct child of this class; the object name is not matched.
    return hud ? hud->findChild<ProgressOverlayCloseButton *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QPoint ProgressOverlayCloseButton::originBottomLeft(QSize overlay, QSize box, QSize button, int dx, int dy)
{
    // std::lround rounds halves away from zero, so an odd gap of 41 gives 20.5, which rounds to
    // 21.
    const auto nearest = [](double v) { return int(std::lround(v)); };
    const int x = nearest((overlay.width() - box.width()) / 2.0) + dx + box.width() - button.width() - kInset;
    const int y = nearest((overlay.height() - box.height()) / 2.0) - dy + box.height() - button.height() - kInset;
    return QPoint(x, y);
}

void ProgressOverlayCloseButton::place()
{
    const QRect box = hud_->boxRect();
    // Example: overlay height 100, box height 40, button 20, dy 0. Then y = 30 + 40 - 20 - 10 = 40
    // from the bottom, which becomes 100 - 40 - 20 = 40 from the top, 10 below the box's top edge
    // at 30.
    const QPoint origin = originBottomLeft(hud_->size(), box.size(), size(), hud_->xOffset(), hud_->yOffset());
    // Qt counts y from the top.
    move(origin.x(), hud_->height() - origin.y() - height());
    // Brought to the front so the overlay's other children drawn later do not cover it.
    raise();
}

void ProgressOverlayCloseButton::closeButtonClicked()
{
    // Without a delegate, a click does nothing.
    if (ProgressOverlayDelegate *delegate = hud_->delegate())
        delegate->hudCloseButtonClicked();
}

} // namespace quillon
