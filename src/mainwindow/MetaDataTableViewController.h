#pragma once

#include "engine/File.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "mainwindow/SegmentedControl.h"

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QLabel>
#include <QTableView>

namespace quillon {

class MetaDataTableModel;
class MetaDataTableViewControllerDelegate;


// The metadata table: every token name of the chosen category beside the
// selected item's value; a double-click sorts the file list by the token.
class MetaDataTableViewController : public QObject
{
    Q_OBJECT

public:
    // Token names of a category index (0 "Common" to 4 "File").
    using CategorySource = std::function<QStringList(int category)>;

    explicit MetaDataTableViewController(QObject *parent = nullptr);

    // Outlets.
    void setTableView(QTableView *tableView);
    QTableView *tableView() const { return tableView_; }
    void setMetaCategorySegmentControl(SegmentedControl *control);
    SegmentedControl *metaCategorySegmentControl() const { return metaCategorySegmentControl_; }
    void setSortTip(QLabel *text, QAbstractButton *dismissButton);
    void setDelegate(MetaDataTableViewControllerDelegate *delegate) { delegate_ = delegate; }
    MetaDataTableViewControllerDelegate *delegate() const { return delegate_; }
    void awakeFromNib();

    // Where the names come from (the token catalogue by default).
    void setCategorySource(CategorySource source);
    QStringList namesOfSelectedCategory() const;
    static QStringList categoryTitles();

    void didChangeSegmentedControl();
    void updateMetaDataTableView(const std::optional<MetaDictionary> &meta);
    const std::optional<MetaDictionary> &metaDictData() const { return metaDictData_; }
    void doubleClick(int row);
    void dismissSortTipBtnClicked();
    void hideDoubleClickToSortTip();
    bool isSortTipShown() const;

private:
    QPointer<QTableView> tableView_;
    MetaDataTableModel *model_ = nullptr;
    QPointer<SegmentedControl> metaCategorySegmentControl_;
    QPointer<QLabel> doubleClickToSortTipTextField_;
    QPointer<QAbstractButton> dismissSortTipBtn_;
    MetaDataTableViewControllerDelegate *delegate_ = nullptr;
    std::optional<MetaDictionary> metaDictData_;
    CategorySource categorySource_;
};

} // namespace quillon
