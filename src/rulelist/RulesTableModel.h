#pragma once

#include "engine/RenamingRule.h"

#include <QAbstractTableModel>

namespace quillon {

// The rule table's rows: row i shows rule i. The controller changes the
// list and tells the model around each change.
class RulesTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr char kColumnIdentifier[] = "RuleTypeCell";

    explicit RulesTableModel(const RuleList &rules, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;

    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginMoveRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endMoveRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;

private:
    const RuleList &rules_;
};

} // namespace quillon
