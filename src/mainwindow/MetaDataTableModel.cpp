/*
 * Table model with a tag column and a value column. Rows come from a name-list function asked on
 * each call, and values come from a referenced optional dictionary held by its owner. The model
 * copies neither the names nor the values, so its owner calls reload after either one changes.
 * Views then ask everything again.
 */
#include "mainwindow/MetaDataTableModel.h"

#include "platform/FileNameCodec.h"

namespace quillon {

MetaDataTableModel::MetaDataTableModel(std::function<QStringList()> names,
                                       const std::optional<MetaDictionary> &values, QObject *parent)
    : QAbstractTableModel(parent), names_(std::move(names)), values_(values)
{
}

int MetaDataTableModel::rowCount(const QModelIndex &parent) const
{
    // With no cache, the row count follows whatever the name function returns right now.
    return parent.isValid() ? 0 : int(names_().size());
}

int MetaDataTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MetaDataTableModel::data(const QModelIndex &index, int role) const
{
    // Only display and tooltip roles are served, both with the same text.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    // The category's list is asked each time, as the catalogue holds it.
    const QStringList names = names_();
    // Guards against a list that has shrunk since the view last counted rows.
    if (index.row() >= names.size())
        return {};
    const QString &name = names[index.row()];
    if (index.column() == KeyColumn)
        return name;
    if (index.column() == ValueColumn)
        return values_ ? fileNameForDisplay(values_->value(name, QStringLiteral(""))) : QStringLiteral("");
    return {};
}

QVariant MetaDataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section == KeyColumn ? tr("Tag") : tr("Value");
    // IdentifierRole gives each column a fixed identifier string apart from its translated title.
    if (role == IdentifierRole)
        return section == KeyColumn ? QStringLiteral("MetaDictKeyCell") : QStringLiteral("MetaDictValueCell");
    return {};
}

void MetaDataTableModel::reload()
{
    // An empty reset is enough: the data lives outside the model, and the reset makes views count
    // and fetch again.
    beginResetModel();
    endResetModel();
}

} // namespace quillon
