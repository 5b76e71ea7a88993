/*
 * Builds the User Dialog Input editor and binds its title text, edit-mode check box and edit-mode
 * value to rule options. The keys are written out as literals, so renaming a widget does not
 * change them.
 */
#include "rulelist/editors/UserDlgInputRuleTableCellView.h"

#include "rulelist/RuleOptionBinder.h"

#include "ui_UserDlgInputRuleTableCellView.h"


namespace quillon {

UserDlgInputRuleTableCellView::UserDlgInputRuleTableCellView(QWidget *parent)
    : RuleTableCellView(parent), ui_(std::make_unique<Ui::UserDlgInputRuleTableCellView>())
{
    ui_->setupUi(editorArea());

    RuleOptionBinder &bind = binder();
    bind.bindText(ui_->userDlgInputTitle, QStringLiteral("userDlgInputTitle"));
    bind.bindFlag(ui_->userDlgInputEditModeCheckBox, QStringLiteral("userDlgInputEditModeCheckBox"));
    bind.bindText(ui_->userDlgInputEditModeValue, QStringLiteral("userDlgInputEditModeValue"));
}

UserDlgInputRuleTableCellView::~UserDlgInputRuleTableCellView() = default;

} // namespace quillon
