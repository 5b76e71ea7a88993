/*
 * Implements one binding of a control to a rule option. The binding is owned by the control as a
 * Qt child and registers itself with a shared BindingTarget that holds the current rule. refresh()
 * pushes the option into the control with the control's signals blocked. write() pushes a control
 * value into the rule and then calls the target's refresh. A file-wide counter marks writes in
 * progress, so other code can tell user edits from programmatic ones.
 */
#include "rulelist/OptionBinding.h"

#include "rulelist/BindingTarget.h"

#include <QSignalBlocker>

namespace quillon {

namespace {

// A counter rather than a flag, so a write nested inside another write's setOption keeps reporting
// true until the outermost write ends.
int writesUnderWay = 0;

} // namespace

OptionBinding::OptionBinding(QObject *control, const QString &name, std::shared_ptr<BindingTarget> target,
                             const QString &option, ValueTransformer transformer, Show show, bool oneWay)
    : name_(name), target_(std::move(target)), option_(option), transformer_(std::move(transformer)),
      show_(std::move(show)), oneWay_(oneWay)
{
    // A control has one binding per name: a new one replaces the old.
    delete find(control, name);
    // Parenting to the control ties the binding's lifetime to the control and lets find() locate
    // it among the control's children.
    setParent(control);
    target_->addBinding(this);
}

OptionBinding::~OptionBinding() = default;

OptionBinding *OptionBinding::find(const QObject *control, const QString &name)
{
    if (!control)
        return nullptr;
    // Only direct children are scanned, and the first binding with the name wins; the constructor
    // keeps names unique per control.
    for (QObject *child : control->children()) {
        auto *binding = qobject_cast<OptionBinding *>(child);
        if (binding && binding->name_ == name)
            return binding;
    }
    return nullptr;
}

bool OptionBinding::hasRule() const
{
    return bool(target_->rule());
}

QVariant OptionBinding::shownValue() const
{
    const RenamingRulePtr rule = target_->rule();
    return rule ? transformer_.transformedValue(rule->option(option_)) : QVariant();
}

void OptionBinding::refresh()
{
    if (!show_ || !hasRule())
        return;
    const QVariant value = shownValue();
    // Blocking the control's signals stops the shown value from coming back through the slots
    // connected to write().
    const QSignalBlocker blocker(parent());
    show_(value);
}

bool OptionBinding::write(const QVariant &value)
{
    // Keep the target: the delegate's pass may tear the row down meanwhile.
    const std::shared_ptr<BindingTarget> target = target_;
    const RenamingRulePtr rule = target->rule();
    // An option the rule does not know (negative index) is refused rather than created.
    if (!rule || rule->optionIndex(option_) < 0)
        return false;
    ++writesUnderWay;
    rule->setOption(option_, transformer_.reverseTransformedValue(value));
    --writesUnderWay;
    // The counter has already dropped here, so bindings re-shown by this refresh see
    // isWritingForControl() as false. The local copy is used because this binding may no longer
    // exist.
    target->refresh(true);
    return true;
}

bool OptionBinding::isWritingForControl()
{
    return writesUnderWay > 0;
}

bool OptionBinding::writeCurrent()
{
    return read_ && write(read_());
}

} // namespace quillon
