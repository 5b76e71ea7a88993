#pragma once

#include <QDateTime>
#include <QString>

namespace quillon {

// Formats a moment with a Unicode date pattern (ICU, so "YYYY" is the
// week-based year) in the current locale and time zone. Empty for an
// invalid moment or pattern. Safe to call from any thread.
QString formatDateWithPattern(const QDateTime &moment, const QString &pattern);

// The same without any cache: a new formatter in the locale named by
// `localeId` ("de_DE"; ICU's default when empty) and ICU's current default
// time zone, for callers that must follow changes of either.
QString formatDateWithPatternUncached(const QDateTime &moment, const QString &pattern, const QString &localeId = {});

} // namespace quillon
