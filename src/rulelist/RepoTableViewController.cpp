/*
 * Serves the palette's rule kinds as a one-column model and encodes drags of them. It copies the
 * catalogue once at construction, so the rows do not change afterwards. setTableView() installs
 * this object as the view's model, and awakeFromNib() then sets the view's drag mask, icon size
 * and row height. A drag carries the selected kinds' repoIds as UTF-8 text joined by newlines, and
 * repoIdsFromMimeData() splits them back in the same order.
 */
#include "rulelist/RepoTableViewController.h"

#include "rulelist/RepoTableView.h"
#include "rulelist/RepoTypesCollection.h"
#include "mainwindow/AppIcons.h"

#include <QApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QPalette>

namespace quillon {

RepoTableViewController::RepoTableViewController(QObject *parent)
    : QAbstractTableModel(parent), repo_(RepoTypesCollection::sharedManager().repoTypesCollection())
{
}

void RepoTableViewController::setTableView(RepoTableView *tableView)
{
    tableView_ = tableView;
    if (tableView)
        tableView->setModel(this);
}

void RepoTableViewController::awakeFromNib()
{
    // Does nothing until setTableView() has supplied a view, so it has to be called after that.
    if (tableView_) {
        tableView_->setDraggingSourceOperationMask(Qt::CopyAction);
        tableView_->setIconSize(QSize(20, 20));
        tableView_->verticalHeader()->setDefaultSectionSize(26);
    }
}

int RepoTableViewController::rowCount(const QModelIndex &parent) const
{
    // Flat table: a valid parent has no child rows.
    return parent.isValid() ? 0 : int(repo_.size());
}

int RepoTableViewController::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant RepoTableViewController::data(const QModelIndex &index, int role) const
{
    // Rows beyond the copied catalogue give an empty variant.
    if (!index.isValid() || index.row() >= repo_.size())
        return {};
    const RepoType &type = repo_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return type.name();
    case Qt::DecorationRole:
        return AppIcons::ruleKindIcon(type.iconUrl());
    case Qt::ForegroundRole:
        // The text takes the application palette's button text colour, not the view's text colour.
        return QApplication::palette().color(QPalette::ButtonText);
    case Qt::ToolTipRole:
        return tr("Drag into the rule list to add a %1 rule").arg(type.name());
    default:
        return {};
    }
}

QVariant RepoTableViewController::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the UserRole of the first horizontal section carries a value, the column identifier;
    // every other header query is empty.
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::UserRole)
        return QString::fromLatin1(kColumnIdentifier);
    return {};
}

Qt::ItemFlags RepoTableViewController::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList RepoTableViewController::mimeTypes() const
{
    return {QString::fromLatin1(kRowType)};
}

QMimeData *RepoTableViewController::mimeData(const QModelIndexList &indexes) const
{
    QStringList ids;
    for (const QModelIndex &index : indexes) {
        // Invalid or out-of-range indexes are skipped. If none is left, no data is made and
        // startDrag() abandons the drag.
        if (index.isValid() && index.row() < repo_.size())
            ids.append(repo_[index.row()].repoId());
    }
    return ids.isEmpty() ? nullptr : mimeDataForRepoIds(ids);
}

QMimeData *RepoTableViewController::mimeDataForRepoIds(const QStringList &repoIds)
{
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kRowType), repoIds.join(u'\n').toUtf8());
    return data;
}

QStringList RepoTableViewController::repoIdsFromMimeData(const QMimeData *data)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kRowType)))
        return {};
    // An id containing a newline would come back split in two. An empty payload gives a list with
    // one empty string, not an empty list.
    return QString::fromUtf8(data->data(QString::fromLatin1(kRowType))).split(u'\n');
}

} // namespace quillon
