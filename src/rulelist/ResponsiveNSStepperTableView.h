#pragma once

#include "mainwindow/MyCustomTableView.h"

namespace quillon {

// The rule table. Delete and Backspace post the delete-key notification
// with the table as object; a right-click opens the context menu without
// changing the selection; controls inside a row take the first click; Tab
// moves the focus between controls, never the current row.
class ResponsiveNSStepperTableView : public MyCustomTableView
{
    Q_OBJECT

public:
    static constexpr int kTableTag = 20;

    explicit ResponsiveNSStepperTableView(QWidget *parent = nullptr);

Q_SIGNALS:
    // The row under the click, or -1 below the last row.
    void contextMenuRequestedForRow(int row, const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};

} // namespace quillon
