#pragma once

#include <QColor>
#include <QObject>

#include <functional>

class QWidget;

namespace quillon {

// Fusion draws the outlines of fields and of check box and radio indicators
// a little darker than the window colour: on a rule row, filled with the base
// colour of a dark theme, they vanish, and on a white row they stand barely
// 2:1 apart from it. Each guarded control paints itself as usual; then its
// outline is drawn again, in the style's own place, in a colour that stands
// out from what lies under the row (ThemeColors::controlOutline). Other
// styles keep their own outlines.
class RowControlOutlines : public QObject
{
    Q_OBJECT

public:
    // Guards every framed line edit, editable pop-up and number field, every
    // framed text or token field and every check box and radio button inside
    // `root`; `rowFill` tells at paint time what colour lies under them.
    static void installOnControlsOf(QWidget *root, std::function<QColor()> rowFill);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RowControlOutlines(QObject *parent, std::function<QColor()> rowFill);
    void paintOutline(QWidget *control) const;

    std::function<QColor()> rowFill_;
};

} // namespace quillon
