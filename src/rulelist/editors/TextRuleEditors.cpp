/*
 * Registers the six text-rule editors with the factory, each under its rule's class-name string.
 */
#include "rulelist/editors/RuleEditors.h"

#include "rulelist/RuleEditorFactory.h"
#include "rulelist/editors/AddTextRuleTableCellView.h"
#include "rulelist/editors/FixSpacesRuleTableCellView.h"
#include "rulelist/editors/RegExRuleTableCellView.h"
#include "rulelist/editors/RemoveTextRuleTableCellView.h"
#include "rulelist/editors/ReplaceTextRuleTableCellView.h"
#include "rulelist/editors/TranslitRuleTableCellView.h"

namespace quillon {

namespace {

// The lambda's return type is deduced from new Editor, so each lambda returns a pointer to its own
// editor type.
template<class Editor>
void registerEditor(const QString &className)
{
    // The lambda captures nothing, so the factory may keep it and call it at any time.
    RuleEditorFactory::registerEditor(className, [](QWidget *parent) { return new Editor(parent); });
}

} // namespace

void registerTextRuleEditors()
{
    registerEditor<AddTextRuleTableCellView>(QStringLiteral("RenamingRuleAddText"));
    registerEditor<ReplaceTextRuleTableCellView>(QStringLiteral("RenamingRuleReplaceText"));
    registerEditor<RemoveTextRuleTableCellView>(QStringLiteral("RenamingRuleRemoveText"));
    registerEditor<TranslitRuleTableCellView>(QStringLiteral("RenamingRuleTranslit"));
    registerEditor<FixSpacesRuleTableCellView>(QStringLiteral("RenamingRuleFixSpaces"));
    registerEditor<RegExRuleTableCellView>(QStringLiteral("RenamingRuleRegEx"));
}

} // namespace quillon
