#pragma once

#include "engine/RenamingRule.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QAbstractButton;

namespace quillon {

class OptionBinding;

// What the bindings of one editor view share: the rule they write (held
// weakly, so a control that signals while its row is torn down writes
// nothing), the radio groups, and the bindings to refresh. The bindings hold
// it shared, so it outlives the view while any control can still signal.
class BindingTarget
{
public:
    RenamingRulePtr rule() const { return rule_.lock(); }
    void setRule(const RenamingRulePtr &rule) { rule_ = rule; }

    void addBinding(OptionBinding *binding);
    // Model-to-view refresh of every binding (or of the one-way ones only);
    // controls are signal-blocked, so nothing is written.
    void refresh(bool displaysOnly = false);

    // A radio group is the buttons registered under one group id, in
    // registration order (the editor's own order of its buttons).
    void addToGroup(const QString &group, QAbstractButton *button);
    QList<QAbstractButton *> group(const QString &group) const;

    // Writes the state of every button of the button's group into the rule,
    // in group order, one write (and one notification) per button.
    void propagateRadioGroup(QAbstractButton *button) const;

private:
    std::weak_ptr<RenamingRule> rule_;
    QList<QPointer<OptionBinding>> bindings_;
    QHash<QString, QList<QPointer<QAbstractButton>>> groups_;
};

} // namespace quillon
