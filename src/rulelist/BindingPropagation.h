#pragma once

#include <QString>
#include <QVariant>

class QObject;

namespace quillon {

// Writing a value back through a control's binding, as if the control had
// changed it: the value goes through the binding's transformer in reverse
// (when the transformer allows that) to the bound option of the bound rule.
class BindingPropagation
{
public:
    // Nothing happens when the object has no binding of that name or its
    // rule is gone. True when an option was written.
    static bool propagateValue(QObject *object, const QVariant &value, const QString &binding);
};

} // namespace quillon
