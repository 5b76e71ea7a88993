/*
 * Shows the controller's rule list to the table view as one column with one row per rule. It reads
 * that list by reference, so the controller brackets each change with the begin and end calls this
 * model re-exports.
 */
#include "rulelist/RulesTableModel.h"

namespace quillon {

RulesTableModel::RulesTableModel(const RuleList &rules, QObject *parent) : QAbstractTableModel(parent), rules_(rules)
{
}

int RulesTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rules_.size());
}

int RulesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant RulesTableModel::data(const QModelIndex &index, int role) const
{
    // The row's editor view shows everything; the text serves accessibility.
    if (role == Qt::AccessibleTextRole && index.isValid() && index.row() < rules_.size())
        return rules_[index.row()]->name();
    return {};
}

Qt::ItemFlags RulesTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions RulesTableModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

} // namespace quillon
