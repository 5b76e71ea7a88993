#include "rulelist/editors/RuleEditors.h"

namespace quillon {

void registerTokenRuleEditors() {}

} // namespace quillon
