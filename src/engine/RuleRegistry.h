#pragma once

#include "engine/RenamingRule.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace quillon {

// Class name to factory, for rules created by name (palette drops, archives).
class RuleRegistry
{
public:
    using Factory = std::function<RenamingRulePtr()>;

    static RuleRegistry &shared();

    // A new rule with its defaults, or null for a name that is not a kind.
    RenamingRulePtr create(const QString &className) const;
    bool contains(const QString &className) const;
    // Registered names in registration order.
    QStringList classNames() const;

    // Tests may add kinds of their own.
    void registerKind(const QString &className, Factory factory);

private:
    RuleRegistry();
    QHash<QString, Factory> factories_;
    QStringList names_;
};

// The built-in kinds (RuleKinds.cpp).
struct RuleKind
{
    QString className;
    RuleRegistry::Factory factory;
};
QList<RuleKind> builtinRuleKinds();

} // namespace quillon
