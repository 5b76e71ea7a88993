/*
 * Shows tooltips only where text does not fit the space it is drawn in. For item views, a delegate
 * replaces the view's own. On a tooltip event it rebuilds the item's style option, asks the style
 * for the text rectangle, and either hides the tooltip or lets the base delegate show it. For
 * labels, an event filter parented to the label takes over every tooltip event. Both paths measure
 * with isCut.
 */
#include "util/widgets/CutTextToolTips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace quillon {

namespace {

class CutTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Other events, and text that is cut, go to the base delegate, which shows the index's tooltip
    // data.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event && view && event->type() == QEvent::ToolTip) {
            QStyleOptionViewItem item = option;
            initStyleOption(&item, index);
            const QStyle *style = view->style();
            // The style insets the text by this margin on either side.
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
            const QRect room =
                style->subElementRect(QStyle::SE_ItemViewItemText, &item, view).adjusted(margin, 0, -margin, 0);
            if (!CutTextToolTips::isCut(item.text, item.fontMetrics, room)) {
                QToolTip::hideText();
                // Returning true marks the event handled, so the base delegate shows nothing.
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
};

class CutLabelFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *label = qobject_cast<QLabel *>(watched);
        if (!label || event->type() != QEvent::ToolTip)
            return false;
        auto *help = static_cast<QHelpEvent *>(event);
        // The label's text itself becomes the tooltip, not its toolTip property.
        if (CutTextToolTips::isCut(label->text(), label->fontMetrics(), label->contentsRect()))
            QToolTip::showText(help->globalPos(), label->text(), label);
        else
            QToolTip::hideText();
        // The event is always consumed, so the label's own toolTip never appears.
        return true;
    }
};

} // namespace

void CutTextToolTips::installOnItemView(QAbstractItemView *view)
{
    if (view)
        view->setItemDelegate(new CutTextDelegate(view));
}

void CutTextToolTips::installOnLabel(QLabel *label)
{
    if (label)
        label->installEventFilter(new CutLabelFilter(label));
}

bool CutTextToolTips::isCut(const QString &text, const QFontMetrics &metrics, const QRect &room)
{
    if (text.isEmpty())
        return false;
    // Flags of 0 measure line by line without wrapping. Either dimension running over counts as
    // cut, so a second line in a one-line-high cell is cut too.
    const QSize needed = metrics.size(0, text);
    return needed.width() > room.width() || needed.height() > room.height();
}

} // namespace quillon
