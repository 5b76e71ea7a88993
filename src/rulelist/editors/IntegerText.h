#pragma once

#include <QString>

#include <optional>

namespace quillon {

// Numbers typed into the editors' text fields.
class IntegerText
{
public:
    IntegerText() = delete;

    // The leading integer of a text, read as a user expects of "the number
    // in the field": leading white space, an optional sign, then digits up
    // to the first other character ("2x" is 2, " 3" is 3, "+2" is 2; "" and
    // "abc" are 0). Saturates at the 64-bit range.
    static qint64 leadingValue(const QString &text);

    // The integer a whole text spells (white space around it, an optional
    // sign), or none, also beyond the 64-bit range: what a number field stores.
    static std::optional<qint64> exactValue(const QString &text);
};

} // namespace quillon
