/*
 * Turns a parsed ExifRecord into labelled text rows and reads EXIF date texts. exifTokenValues
 * builds one row per label in a fixed order. It formats integers with number, doubles with
 * fixedText and byte texts with byteText, shows exposure time as its inverse, shows coordinates
 * with their components, and passes dates through parseExifDate. parseExifDate is strict about
 * layout and digits and places the moment in the system time zone.
 */
#include "engine/metadata/ExifTokens.h"

#include "engine/metadata/MetadataText.h"

#include <QTimeZone>

#include <cmath>

namespace quillon {

namespace {

QString number(qint64 value)
{
    return QString::number(value);
}

QString coordinateText(double decimal, const ExifRecord::Coordinate &c)
{
    // The letter is the record's direction byte, which is '?' when the GPS reference tag was
    // missing or zero. The row shows the signed decimal first, then degrees, minutes and seconds
    // in parentheses.
    const QString reference = QString::fromLatin1(&c.direction, 1);
    return fixedText(decimal, 6) + QLatin1String(" deg (") + fixedText(c.degrees, 6) + QLatin1String(" deg, ")
        + fixedText(c.minutes, 6) + QLatin1String(" min, ") + fixedText(c.seconds, 6) + QLatin1String(" sec ")
        + reference + u')';
}

// 1 / t truncated toward zero: 250 for 1/250 s, 0 for 2 s.
QString exposureText(double t)
{
    // Zero, and any inverse that is not finite or lies beyond 9e18 (the qint64 range ends near
    // 9.22e18), print as 0, so the conversion below cannot overflow; 1e-300 s prints 0.
    if (t == 0)
        return QStringLiteral("0");
    const double inverse = std::trunc(1.0 / t);
    if (!std::isfinite(inverse) || std::fabs(inverse) > 9.0e18)
        return QStringLiteral("0");
    return number(qint64(inverse));
}

QString dateText(const QByteArray &bytes)
{
    const QString text = byteText(bytes);
    // A text that is not a valid EXIF date is shown as it stands.
    if (const auto moment = parseExifDate(text))
        return metadataDateText(*moment);
    return text;
}

bool digits(const QString &s, qsizetype from, qsizetype count, int &out)
{
    // Accumulates count decimal digits starting at from, and any non-digit fails; the caller has
    // checked the length, so every index is inside.
    out = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        out = out * 10 + (c - u'0');
    }
    return true;
}

} // namespace

std::optional<QDateTime> parseExifDate(const QString &text)
{
    // 0123456789012345678
    // YYYY:MM:DD HH:MM:SS
    if (text.size() != 19 || text.at(4) != u':' || text.at(7) != u':' || text.at(10) != u' '
        || text.at(13) != u':' || text.at(16) != u':')
        return std::nullopt;
    int year, month, day, hour, minute, second;
    // Each field must be plain digits, so a sign or a blank inside a field fails.
    if (!digits(text, 0, 4, year) || !digits(text, 5, 2, month) || !digits(text, 8, 2, day)
        || !digits(text, 11, 2, hour) || !digits(text, 14, 2, minute) || !digits(text, 17, 2, second))
        return std::nullopt;
    // Year 0, impossible days and out-of-range times are refused here, before a QDateTime is
    // built.
    if (year < 1 || !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    // The time is read as local time of the system zone; a moment the zone reports as invalid is
    // refused.
    const QDateTime moment(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::systemTimeZone());
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

QList<QPair<QString, QString>> exifTokenValues(const ExifRecord &r)
{
    // Every row is present whatever the record holds: absent numbers show as 0 and absent texts as
    // byteText of an empty array. The rows come out in the order of this list.
    return {
        {QStringLiteral("Manufacturer"), byteText(r.make)},
        {QStringLiteral("Model"), byteText(r.model)},
        {QStringLiteral("Image bps"), number(r.bitsPerSample)},
        {QStringLiteral("Exposure program"), number(r.exposureProgram)},
        {QStringLiteral("Exposure time (s)"), exposureText(r.exposureTime)},
        {QStringLiteral("F number"), fixedText(r.fNumber, 1)},
        {QStringLiteral("Flash"), number(r.flashFired)},
        {QStringLiteral("Flash return light"), number(r.flashReturnedLight)},
        {QStringLiteral("Flash mode"), number(r.flashMode)},
        {QStringLiteral("Focal length"), fixedText(r.focalLength, 6)},
        {QStringLiteral("Focal length (35mm)"), number(r.focalLengthIn35mm)},
        {QStringLiteral("GPS latitude"), coordinateText(r.latitude, r.latComponents)},
        {QStringLiteral("GPS longitude"), coordinateText(r.longitude, r.lonComponents)},
        {QStringLiteral("GPS altitude"), fixedText(r.altitude, 6)},
        {QStringLiteral("GPS precision"), fixedText(r.dop, 6)},
        {QStringLiteral("ISO speed"), number(r.isoSpeedRatings)},
        {QStringLiteral("Metering"), number(r.meteringMode)},
        {QStringLiteral("Image date/time"), dateText(r.dateTime)},
        {QStringLiteral("Original date/time"), dateText(r.dateTimeOriginal)},
        {QStringLiteral("Digitize date/time"), dateText(r.dateTimeDigitized)},
        {QStringLiteral("Image orientation"), number(r.orientation)},
        {QStringLiteral("Image height"), number(r.imageHeight)},
        {QStringLiteral("Image width"), number(r.imageWidth)},
        {QStringLiteral("Image description"), byteText(r.imageDescription)},
        {QStringLiteral("Image copyright"), byteText(r.copyright)},
        {QStringLiteral("Software"), byteText(r.software)},
        {QStringLiteral("Subsecond time"), byteText(r.subSecTimeOriginal)},
        {QStringLiteral("Subject distance"), fixedText(r.subjectDistance, 6)},
        {QStringLiteral("Exposure bias"), fixedText(r.exposureBiasValue, 6)},
        {QStringLiteral("Lens min focal length"), fixedText(r.lensMinFocalLength, 6)},
        {QStringLiteral("Lens max focal length"), fixedText(r.lensMaxFocalLength, 6)},
        {QStringLiteral("Lens f-stop min"), fixedText(r.lensFStopMin, 1)},
        {QStringLiteral("Lens f-stop max"), fixedText(r.lensFStopMax, 1)},
        {QStringLiteral("Lens make"), byteText(r.lensMake)},
        {QStringLiteral("Lens model"), byteText(r.lensModel)},
        {QStringLiteral("Focal plane XRes"), fixedText(r.focalPlaneXResolution, 6)},
        {QStringLiteral("Focal plane YRes"), fixedText(r.focalPlaneYResolution, 6)},
    };
}

} // namespace quillon
