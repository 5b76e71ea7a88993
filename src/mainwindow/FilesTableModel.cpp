/*
 * A Qt table model that shows the FileList it was given as two columns, the current name and the
 * new name. Cells are read through data(): names pass through fileNameForDisplay, the current-name
 * cell gets an icon from iconFor, and the new-name cell gets a background tint from its renaming
 * state. reload() resets the model so views query every cell again.
 */
#include "mainwindow/FilesTableModel.h"

#include "platform/FileNameCodec.h"
#include "platform/PathUtil.h"

#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>

namespace quillon {

FilesTableModel::FilesTableModel(const FileList &files, QObject *parent) : QAbstractTableModel(parent), files_(files)
{
}

int FilesTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the invalid root index has rows, so no item has children.
    return parent.isValid() ? 0 : int(files_.size());
}

int FilesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

std::optional<QColor> FilesTableModel::tintForState(RenamingState state)
{
    switch (state) {
    case RenamingState::SkippedEmptyName:
    case RenamingState::SkippedDuplicateName:
    case RenamingState::SkippedExists:
        // The three skipped states get a translucent red, and replaced characters get a
        // translucent yellow. Every other state returns nothing, so the view keeps its default
        // background.
        return QColor::fromRgbF(1, 0, 0, 0.3f);
    case RenamingState::ReadyCharsReplaced:
        return QColor::fromRgbF(1, 1, 0, 0.3f);
    default:
        return std::nullopt;
    }
}

QIcon FilesTableModel::iconFor(const QString &name, bool isFolder)
{
    // These statics live across calls. The cache is keyed by the MIME type's icon name, so all
    // files of one type share a single theme lookup.
    static QFileIconProvider provider;
    static QHash<QString, QIcon> cache;
    if (isFolder) {
        static const QIcon folder = QIcon::fromTheme(QStringLiteral("folder"), provider.icon(QFileIconProvider::Folder));
        return folder;
    }
    static QMimeDatabase mimes;
    // MatchExtension judges by the name alone and never opens the file. For example, "a.png" maps
    // by its ".png" ending.
    const QMimeType type = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    const QString iconName = type.iconName();
    auto it = cache.constFind(iconName);
    if (it != cache.constEnd())
        return *it;
    static const QIcon generic = provider.icon(QFileIconProvider::File);
    // The icon is chosen in order: the theme icon for the exact type, then the theme's generic
    // icon for the type, then the provider's plain file icon.
    QIcon icon = QIcon::fromTheme(iconName, QIcon::fromTheme(type.genericIconName(), generic));
    cache.insert(iconName, icon);
    return icon;
}

QVariant FilesTableModel::data(const QModelIndex &index, int role) const
{
    // Invalid indexes and rows past the end of the list give an empty value instead of reading
    // outside files_.
    if (!index.isValid() || index.row() >= files_.size())
        return {};
    const File &file = *files_[index.row()];
    if (index.column() == CurrentNameColumn) {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return fileNameForDisplay(file.resourceLastComponent());
        if (role == Qt::DecorationRole)
            return iconFor(file.resourceLastComponent(), file.isFolder());
        return {};
    }
    if (index.column() == NewNameColumn) {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return file.destinationPath().isEmpty() ? QString()
                                                    : fileNameForDisplay(path::lastPathComponent(file.destinationPath()));
        if (role == Qt::BackgroundRole) {
            if (auto tint = tintForState(file.renamingState()))
                return *tint;
        }
    }
    return {};
}

QVariant FilesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section == CurrentNameColumn ? tr("Current Name") : tr("New Name");
    // IdentifierRole gives fixed, untranslated column names, unlike the translated DisplayRole
    // titles.
    if (role == IdentifierRole)
        return section == CurrentNameColumn ? QStringLiteral("CurrentNameColumn") : QStringLiteral("NewNameColumn");
    return {};
}

Qt::ItemFlags FilesTableModel::flags(const QModelIndex &index) const
{
    // An invalid index, the table's empty area, only accepts drops. Rows can be selected and
    // dragged but not edited.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions FilesTableModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

void FilesTableModel::reload()
{
    // Nothing happens between begin and end, so views simply drop their cached state and query
    // rowCount and data again for every cell.
    beginResetModel();
    endResetModel();
}

} // namespace quillon
