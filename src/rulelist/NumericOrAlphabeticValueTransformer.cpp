/*
 * Decides whether a sequence style can take padding by comparing the text exactly, so case counts:
 * "numeric" gives false.
 */
#include "rulelist/NumericOrAlphabeticValueTransformer.h"

#include <QString>

namespace quillon {

QVariant NumericOrAlphabeticValueTransformer::transformedValue(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString style = value.toString();
    return style == QLatin1String("Numeric") || style == QLatin1String("Alphabetic");
}

} // namespace quillon
