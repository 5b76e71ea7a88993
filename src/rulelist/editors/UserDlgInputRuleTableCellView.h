#pragma once

#include "rulelist/RuleTableCellView.h"

#include <memory>

namespace Ui {
class UserDlgInputRuleTableCellView;
}

namespace quillon {

// The User Dialog Input row: the rule's three stored settings.
class UserDlgInputRuleTableCellView : public RuleTableCellView
{
    Q_OBJECT

public:
    explicit UserDlgInputRuleTableCellView(QWidget *parent = nullptr);
    ~UserDlgInputRuleTableCellView() override;

private:
    std::unique_ptr<Ui::UserDlgInputRuleTableCellView> ui_;
};

} // namespace quillon
