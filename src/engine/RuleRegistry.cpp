/*
 * Holds a class-name-to-factory map plus a name list in registration order; the built-in kinds are
 * registered once, when shared() first constructs its static instance.
 */
#include "engine/RuleRegistry.h"

namespace quillon {

RuleRegistry::RuleRegistry()
{
    for (const RuleKind &kind : builtinRuleKinds())
        registerKind(kind.className, kind.factory);
}

RuleRegistry &RuleRegistry::shared()
{
    static RuleRegistry instance;
    return instance;
}

RenamingRulePtr RuleRegistry::create(const QString &className) const
{
    auto it = factories_.constFind(className);
    return it == factories_.constEnd() ? nullptr : it.value()();
}

bool RuleRegistry::contains(const QString &className) const
{
    return factories_.contains(className);
}

QStringList RuleRegistry::classNames() const
{
    return names_;
}

void RuleRegistry::registerKind(const QString &className, Factory factory)
{
    // Registering a name again replaces its factory but keeps its first position, so names_ has no
    // duplicates.
    if (!factories_.contains(className))
        names_.append(className);
    factories_.insert(className, std::move(factory));
}

} // namespace quillon
