#pragma once

#include <QVariant>

namespace quillon {

// Whether a sequence style can be padded: "Numeric" and "Alphabetic" give
// true, any other text false, anything that is not text absent. One way only.
class NumericOrAlphabeticValueTransformer
{
public:
    static constexpr bool allowsReverseTransformation() { return false; }
    static QVariant transformedValue(const QVariant &value);
    static QVariant reverseTransformedValue(const QVariant &) { return {}; }
};

} // namespace quillon
