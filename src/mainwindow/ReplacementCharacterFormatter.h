#pragma once

#include <QString>
#include <QValidator>
#include <QVariant>

#include <optional>

namespace quillon {

// Keeps ':' and '/' out of the replacement text: a keystroke or paste that
// would bring one in is refused whole.
class ReplacementCharacterFormatter : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;

    static bool isPartialStringValid(const QString &partialString);
    // A copy of a string; nothing for any other value.
    static std::optional<QString> stringForObjectValue(const QVariant &value);
    // Writes the field's text to `result` when a place is given.
    static bool getObjectValue(QString *result, const QString &string);
};

} // namespace quillon
