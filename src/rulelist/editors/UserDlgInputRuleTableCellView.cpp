#include "rulelist/editors/UserDlgInputRuleTableCellView.h"

#include "rulelist/RuleOptionBinder.h"

#include "ui_UserDlgInputRuleTableCellView.h"

#include <QVBoxLayout>

namespace quillon {

UserDlgInputRuleTableCellView::UserDlgInputRuleTableCellView(QWidget *parent)
    : RuleTableCellView(parent), ui_(std::make_unique<Ui::UserDlgInputRuleTableCellView>())
{
    auto *content = new QWidget(editorArea());
    ui_->setupUi(content);
    auto *layout = new QVBoxLayout(editorArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);

    RuleOptionBinder &bind = binder();
    bind.bindText(ui_->userDlgInputTitle, QStringLiteral("userDlgInputTitle"));
    bind.bindFlag(ui_->userDlgInputEditModeCheckBox, QStringLiteral("userDlgInputEditModeCheckBox"));
    bind.bindText(ui_->userDlgInputEditModeValue, QStringLiteral("userDlgInputEditModeValue"));
}

UserDlgInputRuleTableCellView::~UserDlgInputRuleTableCellView() = default;

} // namespace quillon
