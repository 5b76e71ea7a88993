#include "rulelist/editors/RuleEditors.h"

namespace quillon {

void registerTextRuleEditors() {}

} // namespace quillon
