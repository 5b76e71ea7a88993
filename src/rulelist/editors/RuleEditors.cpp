#include "rulelist/editors/RuleEditors.h"

namespace quillon {

void registerRuleEditors()
{
    static const bool registered = [] {
        registerTextRuleEditors();
        registerTokenRuleEditors();
        registerNumberRuleEditors();
        return true;
    }();
    (void)registered;
}

} // namespace quillon
