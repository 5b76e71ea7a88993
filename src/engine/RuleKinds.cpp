/*
 * Lists the built-in rule kinds that the registry registers when it is constructed. Each entry
 * pairs the class name used in archives and name lookups with a factory that makes a new instance
 * with defaults. The order of this list becomes the order classNames reports, because registerKind
 * appends names as they arrive.
 */
#include "engine/RuleRegistry.h"

#include "engine/rules/RenamingRuleAddSequence.h"
#include "engine/rules/RenamingRuleAddText.h"
#include "engine/rules/RenamingRuleAppleScript.h"
#include "engine/rules/RenamingRuleConvertCase.h"
#include "engine/rules/RenamingRuleFixSpaces.h"
#include "engine/rules/RenamingRuleMoveText.h"
#include "engine/rules/RenamingRuleRegEx.h"
#include "engine/rules/RenamingRuleRemoveRange.h"
#include "engine/rules/RenamingRuleRemoveText.h"
#include "engine/rules/RenamingRuleReplaceText.h"
#include "engine/rules/RenamingRuleStripCharacters.h"
#include "engine/rules/RenamingRuleTranslit.h"
#include "engine/rules/RenamingRuleUserDlgInput.h"

// One line per built-in kind.

namespace quillon {

// A new list is built on each call. These strings must match the class names that archives store,
// because archiveClasses keys its decoders on them, so renaming an entry leaves archives with the
// old name undecodable.
QList<RuleKind> builtinRuleKinds()
{
    return {
        {QStringLiteral("RenamingRuleAddText"), [] { return std::make_shared<RenamingRuleAddText>(); }},
        {QStringLiteral("RenamingRuleReplaceText"), [] { return std::make_shared<RenamingRuleReplaceText>(); }},
        {QStringLiteral("RenamingRuleRemoveText"), [] { return std::make_shared<RenamingRuleRemoveText>(); }},
        {QStringLiteral("RenamingRuleRemoveRange"), [] { return std::make_shared<RenamingRuleRemoveRange>(); }},
        {QStringLiteral("RenamingRuleMoveText"), [] { return std::make_shared<RenamingRuleMoveText>(); }},
        {QStringLiteral("RenamingRuleFixSpaces"), [] { return std::make_shared<RenamingRuleFixSpaces>(); }},
        {QStringLiteral("RenamingRuleStripCharacters"), [] { return std::make_shared<RenamingRuleStripCharacters>(); }},
        {QStringLiteral("RenamingRuleConvertCase"), [] { return std::make_shared<RenamingRuleConvertCase>(); }},
        {QStringLiteral("RenamingRuleTranslit"), [] { return std::make_shared<RenamingRuleTranslit>(); }},
        {QStringLiteral("RenamingRuleAddSequence"), [] { return std::make_shared<RenamingRuleAddSequence>(); }},
        {QStringLiteral("RenamingRuleRegEx"), [] { return std::make_shared<RenamingRuleRegEx>(); }},
        {QStringLiteral("RenamingRuleAppleScript"), [] { return std::make_shared<RenamingRuleAppleScript>(); }},
        {QStringLiteral("RenamingRuleUserDlgInput"), [] { return std::make_shared<RenamingRuleUserDlgInput>(); }},
    };
}

} // namespace quillon
