#pragma once

#include "rulelist/MetaMenuItem.h"
#include "rulelist/RuleTableCellView.h"

#include <memory>

class QAbstractButton;
class QMenu;

namespace Ui {
class RemoveTextRuleTableCellView;
}

namespace quillon {

class JNTextView;

// The editor of a Remove Text rule: the whole-name flag, the text with its
// token menu, which occurrences in one radio group, and the case and
// extension flags.
class RemoveTextRuleTableCellView : public RuleTableCellView
{
    Q_OBJECT

public:
    explicit RemoveTextRuleTableCellView(QWidget *parent = nullptr);
    ~RemoveTextRuleTableCellView() override;

    JNTextView *removeTextTextView() const;
    QAbstractButton *removeOccurencesFirst() const;
    QAbstractButton *removeOccurencesLast() const;
    QAbstractButton *removeOccurencesAll() const;
    QAbstractButton *addTokenBtn() const;

    // The token button's menu, popped up; a chosen token goes into the text.
    QMenu *addTokenBtnClicked();
    void didSelectMetaMenuItem(const MetaMenuItem &item);

private:
    std::unique_ptr<Ui::RemoveTextRuleTableCellView> ui_;
};

} // namespace quillon
