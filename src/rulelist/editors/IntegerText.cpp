/*
 * Reads integers from editor text with one shared scanner. It skips leading white space, takes an
 * optional sign, then adds up decimal digits, clamping at the 64-bit limits. leadingValue returns
 * whatever was scanned. exactValue also requires at least one digit, no clamping, and nothing but
 * white space after the digits.
 */
#include "rulelist/editors/IntegerText.h"

#include <limits>

namespace quillon {

namespace {

struct Scan
{
    qint64 value = 0;
    qsizetype digits = 0;
    qsizetype end = 0;
    bool saturated = false;
};

Scan scanInteger(const QString &text)
{
    Scan scan;
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    bool &saturated = scan.saturated;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++scan.digits) {
        const int digit = text[i].unicode() - u'0';
        // Once the value has clamped, the remaining digits are still consumed and counted, so end
        // lands after the whole number.
        if (saturated)
            continue;
        // The bound is tested before multiplying, so the product never overflows. With value
        // 922337203685477580, digit 8 gives (max - 8) / 10 = 922337203685477579, which is smaller
        // than value, so the value clamps. Digit 7 passes and lands exactly on max.
        if (!negative && scan.value > (max - digit) / 10) {
            scan.value = max;
            saturated = true;
        } else if (negative && scan.value < (min + digit) / 10) {
            scan.value = min;
            saturated = true;
        } else {
            scan.value = scan.value * 10 + (negative ? -digit : digit);
        }
    }
    scan.end = i;
    return scan;
}

} // namespace

qint64 IntegerText::leadingValue(const QString &text)
{
    return scanInteger(text).value;
}

std::optional<qint64> IntegerText::exactValue(const QString &text)
{
    const Scan scan = scanInteger(text);
    if (scan.digits == 0 || scan.saturated)
        return std::nullopt;
    for (qsizetype i = scan.end; i < text.size(); ++i) {
        if (!text[i].isSpace())
            return std::nullopt;
    }
    return scan.value;
}

} // namespace quillon
