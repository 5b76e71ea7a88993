/*
 * Turns a text value into "English To " followed by that text, for display; any value that is not
 * text gives an empty variant.
 */
#include "rulelist/EnglishToXValueTransformer.h"

#include <QString>

namespace quillon {

QVariant EnglishToXValueTransformer::transformedValue(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return {};
    return QStringLiteral("English To %1").arg(value.toString());
}

} // namespace quillon
