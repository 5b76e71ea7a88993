#pragma once

#include "rulelist/RuleTableCellView.h"

#include <memory>

class QAbstractButton;

namespace Ui {
class StripCharactersRuleTableCellView;
}

namespace quillon {

// Editor row of the Strip Characters rule: where to strip (one radio
// group) and which characters (the class check boxes and a custom text).
class StripCharactersRuleTableCellView : public RuleTableCellView
{
    Q_OBJECT

public:
    // The radio group, named after the action its buttons share.
    static inline const QString kOccurencesGroup = QStringLiteral("stripCharactersOccurencesRadioClicked");

    explicit StripCharactersRuleTableCellView(QWidget *parent = nullptr);
    ~StripCharactersRuleTableCellView() override;

    QAbstractButton *stripOccurencesBeginning() const;
    QAbstractButton *stripOccurencesEnd() const;
    QAbstractButton *stripOccurencesEverywhere() const;

private:
    std::unique_ptr<Ui::StripCharactersRuleTableCellView> ui_;
};

} // namespace quillon
