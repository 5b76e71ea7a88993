#pragma once

#include "rulelist/MetaMenuItem.h"
#include "rulelist/RuleTableCellView.h"

#include <memory>

class QAbstractButton;
class QMenu;

namespace Ui {
class AddTextRuleTableCellView;
}

namespace quillon {

class JNTextView;

// The editor of an Add Text rule: the text with its token menu, the five
// places in one radio group, their numbers and anchor, and the extension flag.
class AddTextRuleTableCellView : public RuleTableCellView
{
    Q_OBJECT

public:
    explicit AddTextRuleTableCellView(QWidget *parent = nullptr);
    ~AddTextRuleTableCellView() override;

    JNTextView *insertTextTextView() const;
    QAbstractButton *placeItAtStartRadioBtn() const;
    QAbstractButton *placeItAtEndRadioBtn() const;
    QAbstractButton *placeItAtPositionFromStartRadioBtn() const;
    QAbstractButton *placeItAtPositionFromEndRadioBtn() const;
    QAbstractButton *placeItAtPositionFromCharTextRadioBtn() const;
    QAbstractButton *addTokenBtn() const;

    // The token button's menu, popped up; a chosen token goes into the text.
    QMenu *addTokenBtnClicked();
    void didSelectMetaMenuItem(const MetaMenuItem &item);

private:
    std::unique_ptr<Ui::AddTextRuleTableCellView> ui_;
};

} // namespace quillon
