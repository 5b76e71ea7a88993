#include "platform/DateFormat.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace quillon {

namespace {

icu::UnicodeString toIcu(const QString &s)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
}

// Building a formatter costs far more than formatting with it; each thread
// keeps the one for the pattern it used last.
struct CachedFormatter
{
    QString pattern;
    std::unique_ptr<icu::SimpleDateFormat> format;
};

} // namespace

QString formatDateWithPattern(const QDateTime &moment, const QString &pattern)
{
    if (!moment.isValid())
        return {};
    thread_local CachedFormatter cache;
    if (!cache.format || cache.pattern != pattern) {
        UErrorCode status = U_ZERO_ERROR;
        auto format = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), icu::Locale::getDefault(), status);
        if (U_FAILURE(status))
            return {};
        cache.pattern = pattern;
        cache.format = std::move(format);
    }
    icu::UnicodeString out;
    cache.format->format(static_cast<UDate>(moment.toMSecsSinceEpoch()), out);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(out.getBuffer()), out.length());
}

} // namespace quillon
