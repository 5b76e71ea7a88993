/*
 * Holds the binding state that one editor view shares. Bindings and radio-group buttons are kept
 * as QPointers and pruned of destroyed entries whenever a new one is added. Each loop skips any
 * null entry.
 */
#include "rulelist/BindingTarget.h"

#include "rulelist/BindingPropagation.h"
#include "rulelist/OptionBinding.h"

#include <QAbstractButton>

namespace quillon {

void BindingTarget::addBinding(OptionBinding *binding)
{
    // Pruning on each add keeps bindings that were already destroyed from piling up.
    bindings_.removeAll(nullptr);
    bindings_.append(binding);
}

void BindingTarget::refresh(bool displaysOnly)
{
    // Iterates a copy, so a refresh that changes bindings_ cannot disturb the loop.
    const QList<QPointer<OptionBinding>> bindings = bindings_;
    for (const QPointer<OptionBinding> &binding : bindings) {
        if (binding && (!displaysOnly || binding->isOneWay()))
            binding->refresh();
    }
}

void BindingTarget::addToGroup(const QString &group, QAbstractButton *button)
{
    QList<QPointer<QAbstractButton>> &members = groups_[group];
    members.removeAll(nullptr);
    // A button registered twice appears once in its group, so it is written once.
    if (!members.contains(button))
        members.append(button);
}

QList<QAbstractButton *> BindingTarget::group(const QString &group) const
{
    QList<QAbstractButton *> out;
    for (const QPointer<QAbstractButton> &button : groups_.value(group)) {
        if (button)
            out.append(button);
    }
    return out;
}

void BindingTarget::propagateRadioGroup(QAbstractButton *button) const
{
    // Only a button whose state binding names a group propagates; a null button or an ungrouped
    // one returns at once.
    const OptionBinding *state = button ? OptionBinding::find(button, OptionBinding::kStateBinding) : nullptr;
    if (!state || state->group().isEmpty())
        return;
    // Each write notifies the rule's delegate, which may rebuild rows: hold
    // the buttons weakly across the writes.
    QList<QPointer<QAbstractButton>> members;
    for (QAbstractButton *member : group(state->group()))
        members.append(member);
    for (const QPointer<QAbstractButton> &member : members) {
        if (member)
            BindingPropagation::propagateValue(member, member->isChecked() ? 1 : 0, OptionBinding::kStateBinding);
    }
}

} // namespace quillon
