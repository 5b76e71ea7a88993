#pragma once

#include "rulelist/RuleTableCellView.h"

#include <memory>

class QAbstractButton;
class QMenu;

namespace Ui {
class AddSequenceRuleTableCellView;
}

namespace quillon {

class JNTextView;

// Editor row of the Add Sequence rule: the format text with its token menu
// (the sequence number first, then the metadata tags), the number style,
// the counting fields and the placement radio group.
class AddSequenceRuleTableCellView : public RuleTableCellView
{
    Q_OBJECT

public:
    // The radio group, named after the action its buttons share.
    static inline const QString kPlaceGroup = QStringLiteral("addSequenceWhereRadioClicked");

    explicit AddSequenceRuleTableCellView(QWidget *parent = nullptr);
    ~AddSequenceRuleTableCellView() override;

    JNTextView *formatTextView() const;
    QAbstractButton *addTokenBtn() const;
    QAbstractButton *placeItAtStartRadioBtn() const;
    QAbstractButton *placeItAtEndRadioBtn() const;
    QAbstractButton *placeItAtPositionFromStartRadioBtn() const;
    QAbstractButton *placeItAtPositionFromEndRadioBtn() const;
    QAbstractButton *placeItAtPositionFromCharTextRadioBtn() const;

    // The token button's action: pops up the menu that starts with
    // "Sequence Index"; a chosen item goes into the format at its cursor.
    QMenu *addTokenBtnClicked();
    void didSelectMetaMenuItem(const MetaMenuItem &item);

private:
    std::unique_ptr<Ui::AddSequenceRuleTableCellView> ui_;
};

} // namespace quillon
