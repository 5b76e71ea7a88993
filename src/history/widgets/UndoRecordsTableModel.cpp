/*
 * Shows the history rows as a read-only three-column table: the current path with its tick, the
 * old path and the rename date. The window replaces the whole list through setRecords. When it
 * changes ticks on the shared record objects directly, the model cannot see the change, so the
 * window calls ticksChanged to have the tick column repainted.
 */
#include "history/widgets/UndoRecordsTableModel.h"

#include "platform/FileNameCodec.h"

namespace quillon {

// A column number outside the three gives an empty identifier.
QString UndoRecordsTableModel::columnIdentifier(int column)
{
    switch (column) {
    case CurrentFilenameColumn:
        return QStringLiteral("CurrentFilenameCell");
    case OldFilenameColumn:
        return QStringLiteral("OldFilenameCell");
    case RenamedDateColumn:
        return QStringLiteral("RenamedDateCell");
    default:
        return {};
    }
}

UndoRecordsTableModel::UndoRecordsTableModel(QObject *parent) : QAbstractTableModel(parent) {}

int UndoRecordsTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(records_.size());
}

int UndoRecordsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UndoRecordsTableModel::data(const QModelIndex &index, int role) const
{
    // A row past the list gives an empty value, so a stale index from before a reset shows
    // nothing.
    if (!index.isValid() || index.row() >= records_.size())
        return {};
    const UndoRecord &record = *records_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip shows the same text as the cell, so a path cut short by the column width can be
    // read whole.
    case Qt::ToolTipRole:
        switch (index.column()) {
        case CurrentFilenameColumn:
            return fileNameForDisplay(record.currentFilename());
        case OldFilenameColumn:
            return fileNameForDisplay(record.oldFilename());
        case RenamedDateColumn:
            return record.renameDateEpochString();
        default:
            return {};
        }
    case Qt::CheckStateRole:
        // The tick is set by the window's buttons, not by a click on it.
        if (index.column() == CurrentFilenameColumn)
            return record.isSelected() ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

QVariant UndoRecordsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::UserRole)
        return columnIdentifier(section);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case CurrentFilenameColumn:
        return tr("Current Name");
    case OldFilenameColumn:
        return tr("Old Name");
    case RenamedDateColumn:
        return tr("Renamed On");
    default:
        return {};
    }
}

Qt::ItemFlags UndoRecordsTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Rows can be highlighted but are neither editable nor user-checkable, so the view draws the
    // tick without letting a click change it.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void UndoRecordsTableModel::setRecords(QList<UndoRecordPtr> records)
{
    // A full reset is used because the new list can differ from the old one in length and order;
    // the view's selection is dropped with it.
    beginResetModel();
    records_ = std::move(records);
    endResetModel();
}

void UndoRecordsTableModel::ticksChanged()
{
    // Only the tick column of every row is reported, and only for the check-state role; an empty
    // list sends nothing, because index(-1, ...) would be invalid.
    if (!records_.isEmpty())
        Q_EMIT dataChanged(index(0, CurrentFilenameColumn), index(int(records_.size()) - 1, CurrentFilenameColumn),
                           {Qt::CheckStateRole});
}

} // namespace quillon
