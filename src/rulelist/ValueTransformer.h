#pragma once

#include <QVariant>

#include <functional>

namespace quillon {

// A value transformer as a binding holds it: the forward direction (model to
// control) and, when the transformer allows it, the reverse one. An empty
// transformer passes values through unchanged.
class ValueTransformer
{
public:
    using Function = std::function<QVariant(const QVariant &)>;

    ValueTransformer() = default;
    ValueTransformer(Function forward, Function reverse)
        : forward_(std::move(forward)), reverse_(std::move(reverse))
    {
    }

    // The transformer of a class with static transformedValue(),
    // reverseTransformedValue() and allowsReverseTransformation().
    template<class T>
    static ValueTransformer of()
    {
        Function reverse;
        if constexpr (T::allowsReverseTransformation())
            reverse = &T::reverseTransformedValue;
        return ValueTransformer(&T::transformedValue, std::move(reverse));
    }

    bool isEmpty() const { return !forward_ && !reverse_; }
    bool allowsReverseTransformation() const { return bool(reverse_); }

    QVariant transformedValue(const QVariant &value) const { return forward_ ? forward_(value) : value; }
    // The reverse value, or the value itself when the transformer has no reverse.
    QVariant reverseTransformedValue(const QVariant &value) const { return reverse_ ? reverse_(value) : value; }

private:
    Function forward_;
    Function reverse_;
};

} // namespace quillon
