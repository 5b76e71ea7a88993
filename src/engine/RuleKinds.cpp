#include "engine/RuleRegistry.h"

// One line per built-in kind.

namespace quillon {

QList<RuleKind> builtinRuleKinds()
{
    return {
    };
}

} // namespace quillon
