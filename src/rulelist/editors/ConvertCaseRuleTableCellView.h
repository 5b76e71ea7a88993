#pragma once

#include "rulelist/RuleTableCellView.h"

#include <memory>

namespace Ui {
class ConvertCaseRuleTableCellView;
}

namespace quillon {

class TokenField;

// The Convert Case row: whether and how to change the case (five styles,
// one radio group), the protected words as tokens, and the extension.
class ConvertCaseRuleTableCellView : public RuleTableCellView
{
    Q_OBJECT

public:
    explicit ConvertCaseRuleTableCellView(QWidget *parent = nullptr);
    ~ConvertCaseRuleTableCellView() override;

    TokenField *preserveWordsTokenField() const;

private:
    void awakeFromNib();

    std::unique_ptr<Ui::ConvertCaseRuleTableCellView> ui_;
};

} // namespace quillon
