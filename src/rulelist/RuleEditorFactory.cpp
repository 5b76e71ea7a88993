/*
 * Keeps a registry from rule class names to creator functions and builds row editors from it.
 * create() falls back to a plain RuleTableCellView when no creator is registered or the creator
 * returns null, so it always returns a view. It names that view after the class. createForRule()
 * also hands the view its rule.
 */
#include "rulelist/RuleEditorFactory.h"

#include "rulelist/RuleTableCellView.h"

#include <QHash>

namespace quillon {

namespace {

QHash<QString, RuleEditorFactory::Creator> &creators()
{
    // A function-local static, so a registration made during the static initialisation of another
    // file still finds the table built.
    static QHash<QString, RuleEditorFactory::Creator> table;
    return table;
}

} // namespace

QString RuleEditorFactory::identifierForClassName(const QString &className)
{
    return className + QStringLiteral("Cell");
}

void RuleEditorFactory::registerEditor(const QString &className, Creator creator)
{
    // A second registration for the same class replaces the first.
    if (creator)
        creators().insert(className, std::move(creator));
    else
        creators().remove(className);
}

bool RuleEditorFactory::hasEditor(const QString &className)
{
    return creators().contains(className);
}

RuleTableCellView *RuleEditorFactory::create(const QString &className, QWidget *parent)
{
    const Creator creator = creators().value(className);
    RuleTableCellView *view = creator ? creator(parent) : nullptr;
    if (!view)
        view = new RuleTableCellView(parent);
    // The view is named even when it is the base view; class "AddText" gives "AddTextCell".
    view->setObjectName(identifierForClassName(className));
    return view;
}

RuleTableCellView *RuleEditorFactory::createForRule(const RenamingRulePtr &rule, QWidget *parent)
{
    // A null rule looks up an empty class name and is still passed on as the view's object value.
    RuleTableCellView *view = create(rule ? rule->className() : QString(), parent);
    view->setObjectValue(rule);
    return view;
}

} // namespace quillon
