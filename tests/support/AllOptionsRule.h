#pragma once

#include "engine/RenamingRule.h"
#include "platform/KeyedCoding.h"

namespace quillon::testing {

// A rule kind with one option of every type and a run-time "no_observe_"
// property, for archiving tests; it leaves names unchanged.
class AllOptionsRule : public RenamingRule
{
public:
    enum Option { FlagOption, IntegerOption, TextOption, AttributedOption, ListOption, StateOption };

    AllOptionsRule();
    QString className() const override { return QStringLiteral("RenamingRuleTestAllOptions"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &, const FileList &) override { return name; }
};

// The class table of the registry's kinds plus AllOptionsRule.
KeyedClassTable classesWithAllOptionsRule(KeyedClassTable table = RenamingRule::archiveClasses());

// Whether two option values are the same for a reader of the rule
// (attributed text compared by describe(), lists by their strings).
bool sameOptionValue(const QVariant &a, const QVariant &b);

} // namespace quillon::testing
