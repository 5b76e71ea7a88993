#pragma once

#include "rulelist/RepoType.h"

#include "rulelist/RepoTableView.h"

#include <QAbstractTableModel>
#include <QPointer>

class QMimeData;

namespace quillon {



// Data source of the palette: one row per rule kind, dragged as its repoId
// under "public.row".
class RepoTableViewController : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr char kRowType[] = "public.row";
    static constexpr char kColumnIdentifier[] = "RepoTypeCell";

    explicit RepoTableViewController(QObject *parent = nullptr);

    const QList<RepoType> &repo() const { return repo_; }
    RepoTableView *tableView() const { return tableView_; }
    void setTableView(RepoTableView *tableView);
    void awakeFromNib();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    // The repoIds a palette drag carries, in the order written.
    static QStringList repoIdsFromMimeData(const QMimeData *data);
    static QMimeData *mimeDataForRepoIds(const QStringList &repoIds);

private:
    QList<RepoType> repo_;
    QPointer<RepoTableView> tableView_;
};

} // namespace quillon
