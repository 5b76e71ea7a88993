/*
 * Declares the metadata table model, whose rows come from a caller-supplied name function and
 * whose values come from an optional dictionary it only refers to.
 */
#pragma once

#include "engine/File.h"

#include <QAbstractTableModel>

#include <functional>
#include <optional>

namespace quillon {

// Rows of the metadata table: a token name and the item's value for it.
class MetaDataTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // ColumnCount follows ValueColumn, so it equals 2.
    enum Column { KeyColumn = 0, ValueColumn = 1, ColumnCount };
    // The first custom role above Qt::UserRole; headerData answers it with a column identifier.
    static constexpr int IdentifierRole = Qt::UserRole + 1;

    MetaDataTableModel(std::function<QStringList()> names, const std::optional<MetaDictionary> &values,
                       QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void reload();

private:
    std::function<QStringList()> names_;
    // A reference, not a copy. The optional must outlive the model, and changes to it show only
    // after reload.
    const std::optional<MetaDictionary> &values_;
};

} // namespace quillon
