#pragma once

#include "history/UndoRecord.h"

#include <QAbstractTableModel>
#include <QList>

namespace quillon {

// The rows the history window shows: current path (with
// the row's tick), old path and date.
class UndoRecordsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { CurrentFilenameColumn = 0, OldFilenameColumn = 1, RenamedDateColumn = 2, ColumnCount = 3 };
    // The identifier of each column, as Qt::UserRole of its header.
    static QString columnIdentifier(int column);

    explicit UndoRecordsTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const QList<UndoRecordPtr> &records() const { return records_; }
    void setRecords(QList<UndoRecordPtr> records);
    // Ticks changed; the table repaints them.
    void ticksChanged();

private:
    QList<UndoRecordPtr> records_;
};

} // namespace quillon
