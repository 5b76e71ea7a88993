/*
 * Formats moments with ICU date patterns. formatDateWithPattern keeps, per thread, one formatter
 * for the last pattern and locale name, plus a ring of the last four moments and their texts, and
 * rebuilds the formatter when either key changes. DefaultLocaleSnapshot points a thread-local
 * pointer at a per-thread copy of ICU's default locale, so calls made while it lives read that
 * copy instead of asking ICU. formatDateWithPatternUncached skips all of this.
 */
#include "platform/DateFormat.h"

#include "platform/IcuString.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <string>

namespace quillon {

namespace {

using icu_string::copy;

// Building a formatter costs far more than formatting with it; each thread
// keeps the one for the pattern and locale it used last.
// Items added together often share their times (and an item's dates often
// repeat), so the last few texts are kept too.
struct CachedFormatter
{
    QString pattern;
    std::string locale;
    std::unique_ptr<icu::SimpleDateFormat> format;
    static constexpr int kRecent = 4;
    // recentMoments and recentTexts form a ring of kRecent slots: next is the slot the following
    // result overwrites, and recentCount is how many slots hold results for the current formatter.
    qint64 recentMoments[kRecent] = {};
    QString recentTexts[kRecent];
    int recentCount = 0;
    int next = 0;
};

std::unique_ptr<icu::SimpleDateFormat> makeFormatter(const QString &pattern, const icu::Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(copy(pattern), locale, status);
    // A pattern ICU rejects gives null, which both callers turn into an empty string.
    if (U_FAILURE(status))
        return nullptr;
    return format;
}

QString format(icu::SimpleDateFormat &formatter, qint64 ms)
{
    icu::UnicodeString out;
    formatter.format(static_cast<UDate>(ms), out);
    return icu_string::toQString(out);
}

// The locale of this thread's outermost DefaultLocaleSnapshot, if any.
thread_local const icu::Locale *snapshotLocale = nullptr;

icu::Locale &snapshotStorage()
{
    thread_local icu::Locale storage;
    return storage;
}

} // namespace

DefaultLocaleSnapshot::DefaultLocaleSnapshot() : previous_(snapshotLocale)
{
    // Only the outermost snapshot copies the default; an inner one keeps the outer's locale and,
    // through previous_, leaves it in place when it dies.
    if (snapshotLocale)
        return;
    snapshotStorage() = icu::Locale::getDefault();
    snapshotLocale = &snapshotStorage();
}

DefaultLocaleSnapshot::~DefaultLocaleSnapshot()
{
    // For the outermost snapshot previous_ is null, so formatting goes back to asking ICU.
    snapshotLocale = static_cast<const icu::Locale *>(previous_);
}

QString formatDateWithPatternUncached(const QDateTime &moment, const QString &pattern, const QString &localeId)
{
    if (!moment.isValid())
        return {};
    const icu::Locale locale = localeId.isEmpty() ? icu::Locale::getDefault()
                                                  : icu::Locale(localeId.toUtf8().constData());
    std::unique_ptr<icu::SimpleDateFormat> formatter = makeFormatter(pattern, locale);
    if (!formatter)
        return {};
    formatter->adoptTimeZone(icu::TimeZone::createDefault());
    return format(*formatter, moment.toMSecsSinceEpoch());
}

QString formatDateWithPattern(const QDateTime &moment, const QString &pattern)
{
    if (!moment.isValid())
        return {};
    thread_local CachedFormatter cache;
    const icu::Locale &locale = snapshotLocale ? *snapshotLocale : icu::Locale::getDefault();
    if (!cache.format || cache.pattern != pattern || cache.locale != locale.getName()) {
        std::unique_ptr<icu::SimpleDateFormat> formatter = makeFormatter(pattern, locale);
        if (!formatter)
            return {};
        cache.pattern = pattern;
        cache.locale = locale.getName();
        cache.format = std::move(formatter);
        // A new formatter makes the remembered texts stale, and clearing the count hides them.
        // When building fails, the old formatter and its texts stay.
        cache.recentCount = 0;
    }
    const qint64 ms = moment.toMSecsSinceEpoch();
    for (int i = 0; i < cache.recentCount; ++i) {
        if (cache.recentMoments[i] == ms)
            return cache.recentTexts[i];
    }
    QString text = format(*cache.format, ms);
    // Example: after moments a, b, c and d fill slots 0 to 3, a fifth moment e lands in slot 0,
    // next becomes 1 and recentCount stays 4.
    cache.recentMoments[cache.next] = ms;
    cache.recentTexts[cache.next] = text;
    cache.next = (cache.next + 1) % CachedFormatter::kRecent;
    cache.recentCount = std::min(cache.recentCount + 1, CachedFormatter::kRecent);
    return text;
}

} // namespace quillon
