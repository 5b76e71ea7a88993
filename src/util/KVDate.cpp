/*
 * Formats dates through formatDateWithPatternUncached, either with a caller's pattern or with one
 * of the two fixed patterns from the header, taking the current time where asked.
 * timeLeftInfoForSeconds splits a count of seconds into days, hours, minutes and seconds.
 */
#include "util/KVDate.h"

#include "platform/DateFormat.h"

namespace quillon {

QString KVDate::formatDate(const QDateTime &date, const QString &pattern, const QString &localeId)
{
    return formatDateWithPatternUncached(date, pattern, localeId);
}

QString KVDate::formattedStringForDate(const QDateTime &date)
{
    // The display and filename patterns differ only in the time separators, so the filename form
    // carries no colons.
    return formatDate(date, QString::fromLatin1(kDisplayPattern));
}

QString KVDate::formattedFilenameStringForDate(const QDateTime &date)
{
    return formatDate(date, QString::fromLatin1(kFilenamePattern));
}

QString KVDate::nowFormattedFilename()
{
    return formattedFilenameStringForDate(QDateTime::currentDateTime());
}

QString KVDate::nowFormatted()
{
    return formattedStringForDate(QDateTime::currentDateTime());
}

QVariantMap KVDate::timeLeftInfoForSeconds(qint64 seconds)
{
    // 90061 seconds gives 1 day, 1 hour, 1 minute and 1 second; each part below days is taken
    // modulo the next larger unit, so hours stay within 0 to 23 for a non-negative count.
    return {
        {QStringLiteral("days"), seconds / 86400},
        {QStringLiteral("hours"), (seconds % 86400) / 3600},
        {QStringLiteral("minutes"), (seconds % 3600) / 60},
        {QStringLiteral("seconds"), seconds % 60},
    };
}

} // namespace quillon
