/*
 * Registers with the rule editor factory one constructor per rule kind, keyed by the kind's
 * class-name string. registerRuleEditors runs the three group functions on its first call, and
 * later calls do nothing. Each group function registers its kinds directly, so calling one on its
 * own registers that group again.
 */
#include "rulelist/editors/RuleEditors.h"

#include "rulelist/RuleEditorFactory.h"
#include "rulelist/editors/AddSequenceRuleTableCellView.h"
#include "rulelist/editors/AddTextRuleTableCellView.h"
#include "rulelist/editors/AppleScriptRuleTableCellView.h"
#include "rulelist/editors/ConvertCaseRuleTableCellView.h"
#include "rulelist/editors/FixSpacesRuleTableCellView.h"
#include "rulelist/editors/MoveTextRuleTableCellView.h"
#include "rulelist/editors/RegExRuleTableCellView.h"
#include "rulelist/editors/RemoveRangeRuleTableCellView.h"
#include "rulelist/editors/RemoveTextRuleTableCellView.h"
#include "rulelist/editors/ReplaceTextRuleTableCellView.h"
#include "rulelist/editors/StripCharactersRuleTableCellView.h"
#include "rulelist/editors/TranslitRuleTableCellView.h"
#include "rulelist/editors/UserDlgInputRuleTableCellView.h"

namespace quillon {

namespace {

// Wraps Editor's constructor in a factory function. The explicit return type makes every lambda
// return a RuleTableCellView pointer, whatever Editor is. The new view gets the parent that the
// factory passes in.
template <class Editor>
void registerEditor(const QString &className)
{
    RuleEditorFactory::registerEditor(className,
                                      [](QWidget *parent) -> RuleTableCellView * { return new Editor(parent); });
}

} // namespace

void registerRuleEditors()
{
    // A function-local static is initialised exactly once, even with concurrent callers, so the
    // three groups are registered on the first call only.
    static const bool registered = [] {
        registerTextRuleEditors();
        registerTokenRuleEditors();
        registerNumberRuleEditors();
        return true;
    }();
    (void)registered;
}

void registerTextRuleEditors()
{
    registerEditor<AddTextRuleTableCellView>(QStringLiteral("RenamingRuleAddText"));
    registerEditor<ReplaceTextRuleTableCellView>(QStringLiteral("RenamingRuleReplaceText"));
    registerEditor<RemoveTextRuleTableCellView>(QStringLiteral("RenamingRuleRemoveText"));
    registerEditor<TranslitRuleTableCellView>(QStringLiteral("RenamingRuleTranslit"));
    registerEditor<FixSpacesRuleTableCellView>(QStringLiteral("RenamingRuleFixSpaces"));
    registerEditor<RegExRuleTableCellView>(QStringLiteral("RenamingRuleRegEx"));
}

void registerTokenRuleEditors()
{
    registerEditor<MoveTextRuleTableCellView>(QStringLiteral("RenamingRuleMoveText"));
    registerEditor<ConvertCaseRuleTableCellView>(QStringLiteral("RenamingRuleConvertCase"));
    registerEditor<UserDlgInputRuleTableCellView>(QStringLiteral("RenamingRuleUserDlgInput"));
}

void registerNumberRuleEditors()
{
    registerEditor<RemoveRangeRuleTableCellView>(QStringLiteral("RenamingRuleRemoveRange"));
    registerEditor<StripCharactersRuleTableCellView>(QStringLiteral("RenamingRuleStripCharacters"));
    registerEditor<AddSequenceRuleTableCellView>(QStringLiteral("RenamingRuleAddSequence"));
    registerEditor<AppleScriptRuleTableCellView>(QStringLiteral("RenamingRuleAppleScript"));
}

} // namespace quillon
