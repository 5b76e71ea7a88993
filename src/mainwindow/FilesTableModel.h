#pragma once

#include "engine/File.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <optional>

namespace quillon {

// The file table's rows: the items of the list the controller owns.
class FilesTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { CurrentNameColumn = 0, NewNameColumn = 1, ColumnCount };
    // The column identifiers, as header data of this role.
    static constexpr int IdentifierRole = Qt::UserRole + 1;

    explicit FilesTableModel(const FileList &files, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;

    void reload();

    // Tint of the new-name cell for a state, or none.
    static std::optional<QColor> tintForState(RenamingState state);
    // The icon of an item's type by its name (the folder icon for folders).
    static QIcon iconFor(const QString &name, bool isFolder);

private:
    const FileList &files_;
};

} // namespace quillon
