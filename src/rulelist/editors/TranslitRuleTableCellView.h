#pragma once

#include "rulelist/RuleTableCellView.h"

#include <memory>

class QAbstractButton;
class QComboBox;

namespace Ui {
class TranslitRuleTableCellView;
}

namespace quillon {

// The editor of a Translit rule: the language pop-up, the two directions in
// one radio group with captions formed from the language, and the strip and
// extension flags.
class TranslitRuleTableCellView : public RuleTableCellView
{
    Q_OBJECT

public:
    explicit TranslitRuleTableCellView(QWidget *parent = nullptr);
    ~TranslitRuleTableCellView() override;

    QAbstractButton *directionXToEnglishRadioBtn() const;
    QAbstractButton *directionEnglishToXRadioBtn() const;
    QComboBox *languagePopUp() const;

private:
    std::unique_ptr<Ui::TranslitRuleTableCellView> ui_;
};

} // namespace quillon
