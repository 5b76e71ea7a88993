/*
 * Drives the metadata table. A segmented control picks a token category, a category source turns
 * the picked index into token names, and the model shows those names beside values from
 * metaDictData_. The model refers to metaDictData_ and calls namesOfSelectedCategory on demand.
 * Therefore each change to the category, the source or the values ends in model_->reload(). A
 * double-click on a row hands that row's name to the delegate, and a one-off tip can be dismissed
 * for good.
 */
#include "mainwindow/MetaDataTableViewController.h"

#include "mainwindow/FilesTableViewControllerDelegate.h"
#include "mainwindow/MetaDataTableModel.h"
#include "mainwindow/SegmentedControl.h"
#include "engine/metadata/MetadataManager.h"
#include "platform/UserDefaults.h"
#include "util/widgets/KVTableViewUtil.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace quillon {

MetaDataTableViewController::MetaDataTableViewController(QObject *parent)
    : QObject(parent), categorySource_([](int category) {
          // By default names come from the shared metadata manager, with the index cast to
          // quint32.
          return MetadataManager::sharedManager().arrayForCategory(quint32(category));
      })
{
    // The model is a child of this controller and refers to metaDictData_, which lives exactly as
    // long.
    model_ = new MetaDataTableModel([this] { return namesOfSelectedCategory(); }, metaDictData_, this);
}

QStringList MetaDataTableViewController::categoryTitles()
{
    return MetadataManager::sharedManager().metaCategories();
}

void MetaDataTableViewController::setTableView(QTableView *tableView)
{
    tableView_ = tableView;
    // A null view is stored and nothing else happens.
    if (!tableView)
        return;
    tableView->setModel(model_);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->verticalHeader()->hide();
    tableView->setWordWrap(false);
}

void MetaDataTableViewController::setMetaCategorySegmentControl(SegmentedControl *control)
{
    metaCategorySegmentControl_ = control;
    if (!control)
        return;
    control->setSegments(categoryTitles());
    // Starts on the first category, which namesOfSelectedCategory also uses when there is no
    // control.
    control->setSelectedSegment(0);
    connect(control, &SegmentedControl::segmentClicked, this, &MetaDataTableViewController::didChangeSegmentedControl);
}

void MetaDataTableViewController::setSortTip(QLabel *text, QAbstractButton *dismissButton)
{
    doubleClickToSortTipTextField_ = text;
    dismissSortTipBtn_ = dismissButton;
    if (dismissButton)
        connect(dismissButton, &QAbstractButton::clicked, this, &MetaDataTableViewController::dismissSortTipBtnClicked);
}

void MetaDataTableViewController::awakeFromNib()
{
    // Needs setTableView to have run first; otherwise no double-click handling and no column
    // sizing are set up.
    if (!tableView_)
        return;
    connect(tableView_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { doubleClick(index.isValid() ? index.row() : -1); });
    KVTableViewUtil::autoResizeColumnsEqually(tableView_);
}

void MetaDataTableViewController::setCategorySource(CategorySource source)
{
    categorySource_ = std::move(source);
    model_->reload();
}

QStringList MetaDataTableViewController::namesOfSelectedCategory() const
{
    if (!categorySource_)
        return {};
    // A negative selection, such as no segment chosen, is clamped to category 0.
    const int category = metaCategorySegmentControl_ ? metaCategorySegmentControl_->selectedSegment() : 0;
    return categorySource_(std::max(0, category));
}

void MetaDataTableViewController::didChangeSegmentedControl()
{
    model_->reload();
    // Another category starts from its first name.
    if (tableView_)
        tableView_->scrollToTop();
}

void MetaDataTableViewController::updateMetaDataTableView(const std::optional<MetaDictionary> &meta)
{
    metaDictData_ = meta;
    model_->reload();
}

void MetaDataTableViewController::doubleClick(int row)
{
    if (row < 0)
        return;
    const QStringList names = namesOfSelectedCategory();
    // The names are read again here, so a row past the current list's end, or a missing delegate,
    // does nothing.
    if (row < names.size() && delegate_)
        delegate_->shouldSortFilesByMetaKey(names[row]);
}

void MetaDataTableViewController::dismissSortTipBtnClicked()
{
    // Stores false under the tip's default before removing the widgets.
    UserDefaults::standard().setValue(QString::fromLatin1(defaults::kShowDoubleClickMetaDataTagTip), false);
    hideDoubleClickToSortTip();
}

void MetaDataTableViewController::hideDoubleClickToSortTip()
{
    for (QWidget *widget : {static_cast<QWidget *>(doubleClickToSortTipTextField_.data()),
                            static_cast<QWidget *>(dismissSortTipBtn_.data())}) {
        if (widget) {
            widget->hide();
            // deleteLater frees the widgets once control returns to the event loop.
            widget->deleteLater();
        }
    }
    // Cleared at once so isSortTipShown is false even before the deferred deletion.
    doubleClickToSortTipTextField_ = nullptr;
    dismissSortTipBtn_ = nullptr;
}

bool MetaDataTableViewController::isSortTipShown() const
{
    return doubleClickToSortTipTextField_ && !doubleClickToSortTipTextField_->isHidden();
}

} // namespace quillon
