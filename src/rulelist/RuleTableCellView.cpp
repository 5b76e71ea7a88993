#include "rulelist/RuleTableCellView.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillon {

struct RuleTableCellView::Private
{
    std::weak_ptr<RenamingRule> rule;
    QToolButton *disclosureBtn = nullptr;
    QLabel *ruleNameLabel = nullptr;
    QLabel *ruleResultLabel = nullptr;
    QToolButton *deleteRuleBtn = nullptr;
    QWidget *editorArea = nullptr;
};

// Provisional shell; the full editor base replaces it.
RuleTableCellView::RuleTableCellView(QWidget *parent) : QWidget(parent), d_(std::make_unique<Private>())
{
    d_->disclosureBtn = new QToolButton(this);
    d_->disclosureBtn->setCheckable(true);
    d_->ruleNameLabel = new QLabel(this);
    d_->ruleResultLabel = new QLabel(this);
    d_->deleteRuleBtn = new QToolButton(this);
    d_->editorArea = new QWidget(this);
    auto *header = new QHBoxLayout;
    header->addWidget(d_->disclosureBtn);
    header->addWidget(d_->ruleNameLabel);
    header->addWidget(d_->ruleResultLabel, 1);
    header->addWidget(d_->deleteRuleBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(d_->editorArea, 1);
    connect(d_->disclosureBtn, &QToolButton::clicked, this, [this] {
        if (RenamingRulePtr rule = objectValue())
            rule->setDisclosureBtnMode(d_->disclosureBtn->isChecked());
        Q_EMIT disclosureBtnClicked(this);
    });
    connect(d_->deleteRuleBtn, &QToolButton::clicked, this, [this] { Q_EMIT deleteRuleBtnClicked(this); });
}

RuleTableCellView::~RuleTableCellView() = default;

RenamingRulePtr RuleTableCellView::objectValue() const { return d_->rule.lock(); }

void RuleTableCellView::setObjectValue(const RenamingRulePtr &rule)
{
    d_->rule = rule;
    refreshFromRule();
}

QAbstractButton *RuleTableCellView::disclosureBtn() const { return d_->disclosureBtn; }
QLabel *RuleTableCellView::ruleResultLabel() const { return d_->ruleResultLabel; }
QLabel *RuleTableCellView::ruleNameLabel() const { return d_->ruleNameLabel; }
QAbstractButton *RuleTableCellView::deleteRuleBtn() const { return d_->deleteRuleBtn; }
QWidget *RuleTableCellView::editorArea() const { return d_->editorArea; }

void RuleTableCellView::refreshFromRule()
{
    const RenamingRulePtr rule = objectValue();
    if (!rule)
        return;
    d_->ruleNameLabel->setText(rule->name());
    d_->disclosureBtn->setChecked(rule->disclosureBtnMode());
    d_->disclosureBtn->setEnabled(rule->enabled());
    update();
}

void RuleTableCellView::paintEvent(QPaintEvent *event)
{
    if (!d_->disclosureBtn->isEnabled()) {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(220, 220, 220));
    }
    QWidget::paintEvent(event);
}

} // namespace quillon
