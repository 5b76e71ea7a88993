#pragma once

#include <QColor>

namespace quillon {

// A widget that paints its own fill under child controls, where the palette
// cannot tell: it says what colour its controls' outlines must stand out from.
class ControlBackdrop
{
public:
    virtual ~ControlBackdrop() = default;
    virtual QColor controlBackdrop() const = 0;
};

} // namespace quillon
