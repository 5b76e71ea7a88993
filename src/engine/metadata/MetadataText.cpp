/*
 * Turns metadata values into locale-free text for tokens, whether they are platform attribute
 * values of several types, raw file-format bytes, dates or doubles. metadataText unwraps a list to
 * its first element and then picks a rendering by type. It sends fractional doubles to
 * shortNumberText and dates to metadataDateText, which reads the user's pattern on every call.
 */
#include "engine/metadata/MetadataText.h"

#include "platform/DateFormat.h"
#include "platform/UserDefaults.h"

#include <QStringDecoder>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace quillon {

QString fixedText(double value, int decimals)
{
    // With fixed notation a huge value or many decimals can outgrow this buffer; to_chars then
    // reports an error and the result is an empty string.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString shortNumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc())
        return {};
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString byteText(const QByteArray &bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray text = zero < 0 ? bytes : bytes.left(zero);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(text);
    // Invalid UTF-8 falls back to Latin-1, which maps every byte to a character, so no byte is
    // dropped.
    if (decoder.hasError())
        return QString::fromLatin1(text);
    return decoded;
}

QString metadataDateText(const QDateTime &moment)
{
    // Only the key text is built once; the pattern is still looked up on each call.
    static const QString kDateFormatKey = QLatin1String(defaults::kDateFormat);
    const QString pattern = UserDefaults::standard().stringValue(kDateFormatKey);
    return formatDateWithPattern(moment, pattern);
}

std::optional<QString> metadataText(const QVariant &value)
{
    QVariant v = value;
    if (v.typeId() == QMetaType::QStringList) {
        const QStringList list = v.toStringList();
        if (list.isEmpty())
            return std::nullopt;
        v = list.first();
    } else if (v.typeId() == QMetaType::QVariantList) {
        const QVariantList list = v.toList();
        if (list.isEmpty())
            return std::nullopt;
        v = list.first();
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        // Unsigned types take their own path so that values above the qint64 range are not turned
        // negative by toLongLong.
        return QString::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Whole finite values below 1e15 print as plain integers, so 3.0 gives "3". Fractions and
        // larger values take the shortest form, so 2.5 gives "2.5" and 1e20 gives "1e+20".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return shortNumberText(d);
    }
    case QMetaType::QDateTime:
        return metadataDateText(v.toDateTime());
    default:
        return std::nullopt;
    }
}

} // namespace quillon
