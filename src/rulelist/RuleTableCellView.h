#pragma once

#include "engine/RenamingRule.h"

#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;

namespace quillon {

// The editor view of one rule row: a header line (disclosure button, rule
// name, result label, delete button) above the kind's controls. The view is
// laid out at its expanded height; the table's row height shows the header
// alone (25) or the whole editor.
class RuleTableCellView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCollapsedHeight = 25;

    explicit RuleTableCellView(QWidget *parent = nullptr);
    ~RuleTableCellView() override;

    // The row's rule (the view holds it weakly). Setting it refreshes every
    // control from the rule without writing anything back.
    RenamingRulePtr objectValue() const;
    void setObjectValue(const RenamingRulePtr &rule);

    QAbstractButton *disclosureBtn() const;
    QLabel *ruleResultLabel() const;
    QLabel *ruleNameLabel() const;
    QAbstractButton *deleteRuleBtn() const;
    // Where a kind's controls go, below the header.
    QWidget *editorArea() const;

    // Model-to-view refresh of the header (name, disclosure state, whether
    // the rule is enabled) and of every bound control; writes nothing.
    virtual void refreshFromRule();

    // The table's selection highlight never changes the editor's colours.
    void setBackgroundStyle(int) {}

Q_SIGNALS:
    void disclosureBtnClicked(quillon::RuleTableCellView *view);
    void deleteRuleBtnClicked(quillon::RuleTableCellView *view);

protected:
    // A row whose disclosure button is disabled is drawn on a grey fill.
    void paintEvent(QPaintEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace quillon
