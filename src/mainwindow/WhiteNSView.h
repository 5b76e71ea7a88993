#pragma once

#include <QWidget>

namespace quillon {

// A view with a white background; on a dark theme, the palette's base colour.
class WhiteNSView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillon
