#pragma once

#include <QList>
#include <QTableView>

class QMimeData;

namespace quillon {

// Drag and drop of a table, answered by its controller.
class TableDragDropHandler
{
public:
    virtual ~TableDragDropHandler() = default;
    // Data written for the dragged rows (ascending).
    virtual QMimeData *mimeDataForRows(const QList<int> &rows) = 0;
    virtual void dragWillBegin(const QList<int> &rows) = 0;
    virtual void dragEnded() = 0;
    // `row` is the row the drop goes above (the row count for the end),
    // or the row it falls onto when `onRow` is set.
    virtual Qt::DropAction validateDrop(const QMimeData *data, Qt::DropActions sourceActions, int row,
                                        bool onRow) = 0;
    virtual bool acceptDrop(const QMimeData *data, Qt::DropActions sourceActions, int row, bool onRow) = 0;
};

// A table that reports the key that deletes rows and hands its drags and
// drops to a handler.
class MyCustomTableView : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)

public:
    explicit MyCustomTableView(QWidget *parent = nullptr);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    void setDragDropHandler(TableDragDropHandler *handler) { handler_ = handler; }

    struct DropTarget {
        int row = 0;
        bool onRow = false;
    };
    // Where a drop at this viewport position goes.
    DropTarget dropTargetAt(const QPoint &viewportPos) const;

    // Both Backspace and Delete delete rows (judged by the key, not by the
    // text, which is U+007F for forward Delete too).
    static bool isDeleteKey(int key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool handleDragMove(QDropEvent *event);
    void clearIndicator();

    int tag_ = 0;
    TableDragDropHandler *handler_ = nullptr;
    int indicatorRow_ = -1;
};

} // namespace quillon
