#pragma once

#include <QDateTime>
#include <QString>

namespace quillon {

// Formats a moment with a Unicode date pattern (ICU, so "YYYY" is the
// week-based year) in the current locale and time zone. Empty for an
// invalid moment or pattern. Safe to call from any thread.
QString formatDateWithPattern(const QDateTime &moment, const QString &pattern);

} // namespace quillon
