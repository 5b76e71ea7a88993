/*
 * Registers the Move Text, Convert Case and User Dialog Input editors with the factory, writing
 * each constructor out as its own lambda.
 */
#include "rulelist/editors/RuleEditors.h"

#include "rulelist/RuleEditorFactory.h"
#include "rulelist/editors/ConvertCaseRuleTableCellView.h"
#include "rulelist/editors/MoveTextRuleTableCellView.h"
#include "rulelist/editors/UserDlgInputRuleTableCellView.h"

namespace quillon {

void registerTokenRuleEditors()
{
    // Each key is the rule's class-name string. Each lambda builds the view with the parent the
    // factory supplies.
    RuleEditorFactory::registerEditor(QStringLiteral("RenamingRuleMoveText"),
                                      [](QWidget *parent) { return new MoveTextRuleTableCellView(parent); });
    RuleEditorFactory::registerEditor(QStringLiteral("RenamingRuleConvertCase"),
                                      [](QWidget *parent) { return new ConvertCaseRuleTableCellView(parent); });
    RuleEditorFactory::registerEditor(QStringLiteral("RenamingRuleUserDlgInput"),
                                      [](QWidget *parent) { return new UserDlgInputRuleTableCellView(parent); });
}

} // namespace quillon
