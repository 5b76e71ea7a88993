#pragma once

#include "rulelist/RuleTableCellView.h"

#include <memory>

namespace Ui {
class FixSpacesRuleTableCellView;
}

namespace quillon {

// The editor of a Fix Spaces rule: one check box per step and the extension flag.
class FixSpacesRuleTableCellView : public RuleTableCellView
{
    Q_OBJECT

public:
    explicit FixSpacesRuleTableCellView(QWidget *parent = nullptr);
    ~FixSpacesRuleTableCellView() override;

private:
    std::unique_ptr<Ui::FixSpacesRuleTableCellView> ui_;
};

} // namespace quillon
