#pragma once

#include <QVariant>

namespace quillon {

// Between a text whose pieces are separated by "%%" and the list of those
// pieces. Forward: a text gives the list of its pieces split at every "%%"
// (empty pieces kept); anything else absent. Reverse: a list gives its
// elements joined with "%%", a text stays itself, anything else absent.
class TokenFieldToStringValueTransformer
{
public:
    static constexpr bool allowsReverseTransformation() { return true; }
    static QVariant transformedValue(const QVariant &value);
    static QVariant reverseTransformedValue(const QVariant &value);
};

} // namespace quillon
