#pragma once

#include "engine/RuleRegistry.h"
#include "rulelist/RuleEditorFactory.h"
#include "rulelist/RuleTableCellView.h"
#include "rulelist/editors/RuleEditors.h"
#include "support/TestRules.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QTest>
#include <QWidget>

#include <memory>

namespace quillon::testing {

// Every stored value of a rule: its options and the three base properties.
inline QHash<QString, QVariant> optionValues(const RenamingRule &rule)
{
    QHash<QString, QVariant> values;
    for (const RenamingRule::OptionSpec &spec : rule.optionSpecs())
        values.insert(spec.name, rule.option(spec.name));
    values.insert(QStringLiteral("enabled"), rule.enabledValue());
    values.insert(QStringLiteral("disclosureBtnMode"), rule.disclosureBtnModeValue());
    values.insert(QStringLiteral("name"), rule.name());
    return values;
}

// The names whose values differ between two snapshots, sorted.
inline QStringList changedOptions(const QHash<QString, QVariant> &before, const QHash<QString, QVariant> &after)
{
    QStringList names;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (before.value(it.key()) != it.value())
            names.append(it.key());
    }
    names.sort();
    return names;
}

// The editor of a kind over a new rule with its defaults, expanded and
// shown in a window of its own; the rule's delegate counts notifications.
struct EditorUnderTest
{
    explicit EditorUnderTest(const QString &className, RenamingRulePtr withRule = {})
    {
        registerRuleEditors();
        rule = withRule ? std::move(withRule) : RuleRegistry::shared().create(className);
        EXPECT_TRUE(rule) << className.toStdString();
        if (!rule)
            return;
        rule->setDisclosureBtnMode(true);
        view.reset(RuleEditorFactory::create(className, nullptr));
        view->setObjectValue(rule);
        view->resize(560, std::max(view->expandedHeight(), RuleTableCellView::kCollapsedHeight));
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get(), 30000));
        rule->setDelegate(&delegate);
    }
    ~EditorUnderTest()
    {
        if (rule)
            rule->setDelegate(nullptr);
    }

    template <typename T>
    T *control(const char *objectName) const
    {
        T *found = view->findChild<T *>(QString::fromLatin1(objectName));
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }

    CountingDelegate delegate;
    RenamingRulePtr rule;
    std::unique_ptr<RuleTableCellView> view;
};

} // namespace quillon::testing
