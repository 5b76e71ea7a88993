#include "util/KVDate.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace quillon {

QString KVDate::formatDate(const QDateTime &date, const QString &pattern, const QString &localeId)
{
    const icu::Locale locale = localeId.isEmpty() ? icu::Locale::getDefault()
                                                  : icu::Locale(localeId.toUtf8().constData());
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(pattern.utf16(), int32_t(pattern.size())), locale, status);
    if (U_FAILURE(status))
        return {};
    format.adoptTimeZone(icu::TimeZone::createDefault());
    icu::UnicodeString out;
    format.format(UDate(date.toMSecsSinceEpoch()), out);
    return QString::fromUtf16(out.getBuffer(), out.length());
}

QString KVDate::formattedStringForDate(const QDateTime &date)
{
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
    return {
        {QStringLiteral("days"), seconds / 86400},
        {QStringLiteral("hours"), (seconds % 86400) / 3600},
        {QStringLiteral("minutes"), (seconds % 3600) / 60},
        {QStringLiteral("seconds"), seconds % 60},
    };
}

} // namespace quillon
