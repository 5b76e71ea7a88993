/*
 * Keeps the columns of a table or tree view equal in width as the view is resized.
 * autoResizeColumnsEqually finds the view's column header, turns off last-section stretching,
 * sizes the columns once, and attaches a single EqualWidthKeeper to the header. The keeper watches
 * the viewport's resize events and the header's column count. A first sizing or an empty header
 * gets a full equal refit; later width changes are split among the visible columns, so widths the
 * user dragged keep their differences.
 */
#include "util/widgets/KVTableViewUtil.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QResizeEvent>
#include <QTableView>
#include <QTreeView>

namespace quillon {

namespace {

// Tables keep their columns in the horizontal header and trees in header(); any other view gets
// null, and the public call then does nothing.
QHeaderView *columnHeader(QAbstractItemView *view)
{
    if (auto *table = qobject_cast<QTableView *>(view))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<QTreeView *>(view))
        return tree->header();
    return nullptr;
}

// Logical indexes of the shown columns, left to right.
QList<int> visibleSections(const QHeaderView *header)
{
    QList<int> visible;
    // The loop runs over visual positions and maps each to its logical index, because
    // resizeSection and isSectionHidden take logical indexes.
    for (int i = 0; i < header->count(); ++i) {
        const int logical = header->logicalIndex(i);
        if (!header->isSectionHidden(logical))
            visible.append(logical);
    }
    return visible;
}

// Gives every visible column an equal share of the width; the last column
// takes what the division leaves.
void fitColumns(QHeaderView *header, int width)
{
    const QList<int> visible = visibleSections(header);
    if (visible.isEmpty() || width <= 0)
        return;
    // With width 100 and three visible columns, share is 33, so the first two get 33 and the last
    // gets 100 - 66 = 34. Raising a column to minimumSectionSize can push the total past the
    // width.
    const int share = width / int(visible.size());
    for (int i = 0; i < visible.size(); ++i) {
        const int size = i + 1 == visible.size() ? width - share * (int(visible.size()) - 1) : share;
        header->resizeSection(visible.at(i), qMax(size, header->minimumSectionSize()));
    }
}

// Shares every change of the viewport's width alike between the columns.
class EqualWidthKeeper : public QObject
{
public:
    // Object name used to find a keeper already attached to a header, so repeated calls never
    // stack a second filter.
    static constexpr char kName[] = "quillon_equalWidthKeeper";

    // Parented to the header, so the keeper is deleted with it. The view is held through a
    // QPointer because the view may be destroyed before the header.
    EqualWidthKeeper(QAbstractItemView *view, QHeaderView *header)
        : QObject(header), view_(view), header_(header)
    {
        setObjectName(QString::fromLatin1(kName));
        view->viewport()->installEventFilter(this);
        // Added or removed columns trigger a full equal refit at the current viewport width.
        connect(header, &QHeaderView::sectionCountChanged, this, [this] { refit(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only resizes of this view's viewport count, and only while the view still exists.
        if (event->type() == QEvent::Resize && view_ && watched == view_->viewport()) {
            auto *resize = static_cast<QResizeEvent *>(event);
            const int delta = resize->size().width() - resize->oldSize().width();
            // An old width of zero or less, as on the first show, or an empty header cannot be
            // shared out, so all columns are refit from scratch.
            if (resize->oldSize().width() <= 0 || header_->length() <= 0)
                refit();
            else if (delta != 0)
                share(delta);
        }
        // Returning false lets the viewport still handle its own resize event.
        return false;
    }

private:
    void refit()
    {
        if (view_)
            fitColumns(header_, view_->viewport()->width());
    }

    // Splits a width change, so columns the user resized keep their differences. With delta -7
    // over three columns, each is -2 (division truncates toward zero), and the last gets -7 - (-4)
    // = -3.
    void share(int delta)
    {
        const QList<int> visible = visibleSections(header_);
        if (visible.isEmpty())
            return;
        const int n = int(visible.size());
        const int each = delta / n;
        for (int i = 0; i < n; ++i) {
            const int extra = i + 1 == n ? delta - each * (n - 1) : each;
            const int section = visible.at(i);
            // Clamping to the minimum section size means a shrink can leave the columns wider than
            // the viewport.
            header_->resizeSection(section, qMax(header_->sectionSize(section) + extra, header_->minimumSectionSize()));
        }
    }

    QPointer<QAbstractItemView> view_;
    QHeaderView *header_;
};

} // namespace

void KVTableViewUtil::autoResizeColumnsEqually(QAbstractItemView *table)
{
    QHeaderView *header = table ? columnHeader(table) : nullptr;
    if (!header)
        return;
    // A stretched last section would absorb every change of width, and Interactive still lets the
    // user drag column borders.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Only direct children are searched, because the keeper is always created as a direct child of
    // the header.
    if (!header->findChild<QObject *>(QString::fromLatin1(EqualWidthKeeper::kName), Qt::FindDirectChildrenOnly))
        new EqualWidthKeeper(table, header);
    // Sizes the columns now; the keeper only reacts to later resizes and column count changes.
    fitColumns(header, table->viewport()->width());
}

} // namespace quillon
