/*
 * Looks up the object's named OptionBinding and writes the value through it; without one, it
 * returns false.
 */
#include "rulelist/BindingPropagation.h"

#include "rulelist/OptionBinding.h"

namespace quillon {

bool BindingPropagation::propagateValue(QObject *object, const QVariant &value, const QString &binding)
{
    OptionBinding *found = OptionBinding::find(object, binding);
    return found && found->write(value);
}

} // namespace quillon
