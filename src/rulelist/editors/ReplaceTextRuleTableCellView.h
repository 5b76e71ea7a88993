#pragma once

#include "rulelist/MetaMenuItem.h"
#include "rulelist/RuleTableCellView.h"

#include <memory>

class QAbstractButton;
class QMenu;

namespace Ui {
class ReplaceTextRuleTableCellView;
}

namespace quillon {

class JNTextView;

// The editor of a Replace Text rule: the search and replacement texts, each
// with its own token menu, which occurrences in one radio group, and the
// case and extension flags.
class ReplaceTextRuleTableCellView : public RuleTableCellView
{
    Q_OBJECT

public:
    explicit ReplaceTextRuleTableCellView(QWidget *parent = nullptr);
    ~ReplaceTextRuleTableCellView() override;

    JNTextView *replaceTextTextView() const;
    JNTextView *replaceWithTextView() const;
    QAbstractButton *replaceOccurencesFirst() const;
    QAbstractButton *replaceOccurencesLast() const;
    QAbstractButton *replaceOccurencesAll() const;
    QAbstractButton *addTokenReplaceTextBtn() const;
    QAbstractButton *addTokenReplaceWithBtn() const;

    // The token menus of the two texts, popped up over their buttons.
    QMenu *addTokenReplaceTextBtnClicked();
    QMenu *addTokenReplaceWithBtnClicked();
    void didSelectReplaceTextMetaMenuItem(const MetaMenuItem &item);
    void didSelectReplaceWithMetaMenuItem(const MetaMenuItem &item);

private:
    std::unique_ptr<Ui::ReplaceTextRuleTableCellView> ui_;
};

} // namespace quillon
