/*
 * Two-way value mapping: absent or null becomes the empty text, any text is returned as text, and
 * every other type becomes an invalid value.
 */
#include "mainwindow/NilToEmptyValueTransformer.h"

#include <QString>

namespace quillon {

QVariant NilToEmptyValueTransformer::transformedValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString(QStringLiteral(""));
    if (value.typeId() == QMetaType::QString)
        return QString(value.toString());
    // For example an int 5 gives an invalid QVariant.
    return QVariant();
}

QVariant NilToEmptyValueTransformer::reverseTransformedValue(const QVariant &value)
{
    return transformedValue(value);
}

} // namespace quillon
