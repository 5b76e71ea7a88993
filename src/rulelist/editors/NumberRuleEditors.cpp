#include "rulelist/editors/RuleEditors.h"

namespace quillon {

void registerNumberRuleEditors() {}

} // namespace quillon
