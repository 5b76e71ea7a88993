#pragma once

#include "rulelist/RuleTableCellView.h"

#include <memory>

class QAbstractButton;

namespace Ui {
class RemoveRangeRuleTableCellView;
}

namespace quillon {

// Editor row of the Remove Range rule: where the removed stretch starts and
// where it ends, each chosen by its own radio group with its fields.
class RemoveRangeRuleTableCellView : public RuleTableCellView
{
    Q_OBJECT

public:
    // The radio groups, named after the action their buttons share.
    static inline const QString kStartGroup = QStringLiteral("removeRangeStartAtRadioClicked");
    static inline const QString kEndGroup = QStringLiteral("removeRangeEndAtRadioClicked");

    explicit RemoveRangeRuleTableCellView(QWidget *parent = nullptr);
    ~RemoveRangeRuleTableCellView() override;

    QAbstractButton *startAtFirstRadioBtn() const;
    QAbstractButton *startAtPositionFromStartRadioBtn() const;
    QAbstractButton *startAtPositionFromEndRadioBtn() const;
    QAbstractButton *startAtPositionFromCharText() const;
    QAbstractButton *endAtLastRadioBtn() const;
    QAbstractButton *endAtPositionFromStartRadioBtn() const;
    QAbstractButton *endAtPositionFromEndRadioBtn() const;
    QAbstractButton *endAtPositionFromCharText() const;

private:
    std::unique_ptr<Ui::RemoveRangeRuleTableCellView> ui_;
};

} // namespace quillon
