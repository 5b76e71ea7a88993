#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace quillon {

// Dates as text in Unicode date patterns, with the current locale and time
// zone. "YYYY" in both patterns is the week-based year.
class KVDate
{
public:
    KVDate() = delete;

    static constexpr char kDisplayPattern[] = "dd MMM YYYY HH:mm:ss";
    static constexpr char kFilenamePattern[] = "dd MMM YYYY HH-mm-ss";

    static QString formattedStringForDate(const QDateTime &date);
    static QString formattedFilenameStringForDate(const QDateTime &date);
    static QString nowFormattedFilename();
    static QString nowFormatted();

    // "days", "hours", "minutes", "seconds" of a number of seconds
    // (division truncating toward zero).
    static QVariantMap timeLeftInfoForSeconds(qint64 seconds);

    // The date in a Unicode date pattern; the locale is ICU's default unless a
    // locale identifier ("de_DE") is given. Empty when the pattern is refused.
    static QString formatDate(const QDateTime &date, const QString &pattern, const QString &localeId = {});
};

} // namespace quillon
