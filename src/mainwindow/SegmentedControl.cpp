/*
 * Builds a row of checkable tool buttons in an exclusive button group whose ids are the segment
 * indices. The checked button's id is the selected segment, and the group's clicks are passed on
 * as segmentClicked.
 */
#include "mainwindow/SegmentedControl.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace quillon {

SegmentedControl::SegmentedControl(QWidget *parent)
    : QWidget(parent), group_(new QButtonGroup(this)), layout_(new QHBoxLayout(this))
{
    group_->setExclusive(true);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    connect(group_, &QButtonGroup::idClicked, this, &SegmentedControl::segmentClicked);
}

void SegmentedControl::setSegments(const QStringList &titles)
{
    // checkedId is -1 before anything is checked, so the old selection is clamped to 0. For
    // example, with index 2 selected, setting two titles gives min(2, 1) = 1.
    const int selected = std::max(0, selectedSegment());
    for (QAbstractButton *button : group_->buttons()) {
        group_->removeButton(button);
        delete button;
    }
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setText(titles[i]);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group_->addButton(button, i);
        layout_->addWidget(button);
    }
    // With no titles the index is -1, which names no button, so nothing ends up selected.
    setSelectedSegment(std::min(selected, int(titles.size()) - 1));
}

int SegmentedControl::segmentCount() const
{
    return int(group_->buttons().size());
}

int SegmentedControl::selectedSegment() const
{
    return group_->checkedId();
}

void SegmentedControl::setSelectedSegment(int index)
{
    // Checking a button from code does not emit idClicked, so segmentClicked reports only the
    // user's clicks.
    if (QAbstractButton *button = group_->button(index))
        button->setChecked(true);
}

} // namespace quillon
