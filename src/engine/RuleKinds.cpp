#include "engine/RuleRegistry.h"

#include "engine/rules/RenamingRuleAddText.h"
#include "engine/rules/RenamingRuleMoveText.h"
#include "engine/rules/RenamingRuleRegEx.h"
#include "engine/rules/RenamingRuleRemoveText.h"
#include "engine/rules/RenamingRuleReplaceText.h"

// One line per built-in kind.

namespace quillon {

QList<RuleKind> builtinRuleKinds()
{
    return {
        {QStringLiteral("RenamingRuleAddText"), [] { return std::make_shared<RenamingRuleAddText>(); }},
        {QStringLiteral("RenamingRuleReplaceText"), [] { return std::make_shared<RenamingRuleReplaceText>(); }},
        {QStringLiteral("RenamingRuleRemoveText"), [] { return std::make_shared<RenamingRuleRemoveText>(); }},
        {QStringLiteral("RenamingRuleMoveText"), [] { return std::make_shared<RenamingRuleMoveText>(); }},
        {QStringLiteral("RenamingRuleRegEx"), [] { return std::make_shared<RenamingRuleRegEx>(); }},
    };
}

} // namespace quillon
