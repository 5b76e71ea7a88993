/*
 * Validates replacement text by rejecting any string that holds ':' or '/', and converts between
 * variant values and the field's text.
 */
#include "mainwindow/ReplacementCharacterFormatter.h"

namespace quillon {

QValidator::State ReplacementCharacterFormatter::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    // Intermediate is never answered, so an edit that brings in a banned character is refused
    // whole.
    return isPartialStringValid(input) ? Acceptable : Invalid;
}

bool ReplacementCharacterFormatter::isPartialStringValid(const QString &partialString)
{
    return !partialString.contains(u':') && !partialString.contains(u'/');
}

std::optional<QString> ReplacementCharacterFormatter::stringForObjectValue(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return QString(value.toString());
}

bool ReplacementCharacterFormatter::getObjectValue(QString *result, const QString &string)
{
    if (!result)
        return false;
    *result = string.isNull() ? QStringLiteral("") : string;
    return true;
}

} // namespace quillon
