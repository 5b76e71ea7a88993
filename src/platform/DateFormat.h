#pragma once

#include <QDateTime>
#include <QString>

namespace quillon {

// Formats a moment with a Unicode date pattern (ICU, so "YYYY" is the
// week-based year) in the current locale and time zone. Empty for an
// invalid moment or pattern. Safe to call from any thread.
QString formatDateWithPattern(const QDateTime &moment, const QString &pattern);

// While one lives, formatDateWithPattern() on its thread takes the locale
// that was current when it was made: ICU answers its default locale under a
// lock that every thread formatting dates would wait on. Made for one item's
// dates, so that they are read under one locale.
class DefaultLocaleSnapshot
{
public:
    DefaultLocaleSnapshot();
    ~DefaultLocaleSnapshot();
    DefaultLocaleSnapshot(const DefaultLocaleSnapshot &) = delete;
    DefaultLocaleSnapshot &operator=(const DefaultLocaleSnapshot &) = delete;

private:
    const void *previous_;
};

// The same without any cache: a new formatter in the locale named by
// `localeId` ("de_DE"; ICU's default when empty) and ICU's current default
// time zone, for callers that must follow changes of either.
QString formatDateWithPatternUncached(const QDateTime &moment, const QString &pattern, const QString &localeId = {});

} // namespace quillon
