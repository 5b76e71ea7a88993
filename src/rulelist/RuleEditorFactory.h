#pragma once

#include "engine/RenamingRule.h"

#include <QString>

#include <functional>

class QWidget;

namespace quillon {

class RuleTableCellView;

// Makes the editor view of a rule row by the rule's class name. Each kind's
// editor registers itself here; a class without an editor gets the base
// view. Views are named "<class name>Cell". Main thread only.
class RuleEditorFactory
{
public:
    using Creator = std::function<RuleTableCellView *(QWidget *parent)>;

    // "%@Cell" with the class name.
    static QString identifierForClassName(const QString &className);

    // Registers (or, with an empty creator, removes) the editor of a class.
    static void registerEditor(const QString &className, Creator creator);
    static bool hasEditor(const QString &className);

    static RuleTableCellView *create(const QString &className, QWidget *parent = nullptr);
    // The editor of the rule's class with the rule as its object value.
    static RuleTableCellView *createForRule(const RenamingRulePtr &rule, QWidget *parent = nullptr);
};

} // namespace quillon
