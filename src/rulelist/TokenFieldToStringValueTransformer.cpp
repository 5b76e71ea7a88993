/*
 * Converts between a text whose pieces are separated by "%%" and the list of those pieces, in both
 * directions, as static functions that ValueTransformer::of can wrap.
 */
#include "rulelist/TokenFieldToStringValueTransformer.h"

#include <QString>
#include <QStringList>

namespace quillon {

namespace {

const QString kSeparator = QStringLiteral("%%");

} // namespace

QVariant TokenFieldToStringValueTransformer::transformedValue(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return {};
    // Empty pieces are kept, so "a%%%%b" gives "a", "" and "b", and joining them again gives back
    // "a%%%%b".
    return value.toString().split(kSeparator, Qt::KeepEmptyParts);
}

QVariant TokenFieldToStringValueTransformer::reverseTransformedValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        return value.toStringList().join(kSeparator);
    // Elements of a generic list are turned into text one by one before the join.
    case QMetaType::QVariantList: {
        QStringList pieces;
        for (const QVariant &element : value.toList())
            pieces.append(element.toString());
        return pieces.join(kSeparator);
    }
    default:
        return {};
    }
}

} // namespace quillon
