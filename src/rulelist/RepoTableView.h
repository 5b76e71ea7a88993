#pragma once

#include <QTableView>

namespace quillon {

// The palette table. Its drags offer the operations its owner allows
// (Copy alone) and never remove rows.
class RepoTableView : public QTableView
{
    Q_OBJECT

public:
    explicit RepoTableView(QWidget *parent = nullptr);

    void setDraggingSourceOperationMask(Qt::DropActions actions) { dragActions_ = actions; }
    Qt::DropActions draggingSourceOperationMask() const { return dragActions_; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    Qt::DropActions dragActions_ = Qt::CopyAction;
};

} // namespace quillon
