/*
 * Registers four rule editors with RuleEditorFactory, each under its rule class name. A small
 * template wraps each editor's constructor in a factory that takes the parent widget.
 */
#include "rulelist/RuleEditorFactory.h"
#include "rulelist/editors/AddSequenceRuleTableCellView.h"
#include "rulelist/editors/AppleScriptRuleTableCellView.h"
#include "rulelist/editors/RemoveRangeRuleTableCellView.h"
#include "rulelist/editors/RuleEditors.h"
#include "rulelist/editors/StripCharactersRuleTableCellView.h"

namespace quillon {

namespace {

template<class Editor>
void registerEditor(const char *className)
{
    // The factory captures nothing; each call creates a new editor with the given parent and
    // returns it as a RuleTableCellView.
    RuleEditorFactory::registerEditor(QString::fromLatin1(className),
                                      [](QWidget *parent) -> RuleTableCellView * { return new Editor(parent); });
}

} // namespace

void registerNumberRuleEditors()
{
    registerEditor<RemoveRangeRuleTableCellView>("RenamingRuleRemoveRange");
    registerEditor<StripCharactersRuleTableCellView>("RenamingRuleStripCharacters");
    registerEditor<AddSequenceRuleTableCellView>("RenamingRuleAddSequence");
    registerEditor<AppleScriptRuleTableCellView>("RenamingRuleAppleScript");
}

} // namespace quillon
