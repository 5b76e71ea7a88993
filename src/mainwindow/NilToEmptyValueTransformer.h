#pragma once

#include <QVariant>

namespace quillon {

// For bindings: an absent value becomes the empty text, a text stays
// itself, anything else becomes absent. Both directions alike.
class NilToEmptyValueTransformer
{
public:
    static constexpr bool allowsReverseTransformation() { return true; }
    static QVariant transformedValue(const QVariant &value);
    static QVariant reverseTransformedValue(const QVariant &value);
};

} // namespace quillon
