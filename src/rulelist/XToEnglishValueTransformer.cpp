/*
 * Builds the one-way caption "s To English"; anything that is not text gives an invalid variant.
 */
#include "rulelist/XToEnglishValueTransformer.h"

#include <QString>

namespace quillon {

QVariant XToEnglishValueTransformer::transformedValue(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return {};
    return QStringLiteral("%1 To English").arg(value.toString());
}

} // namespace quillon
