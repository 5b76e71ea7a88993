#pragma once

#include <QVariant>

namespace quillon {

// Caption of a transliteration direction: a language name s gives
// "s To English"; anything that is not text gives absent. One way only.
class XToEnglishValueTransformer
{
public:
    static constexpr bool allowsReverseTransformation() { return false; }
    static QVariant transformedValue(const QVariant &value);
    static QVariant reverseTransformedValue(const QVariant &) { return {}; }
};

} // namespace quillon
