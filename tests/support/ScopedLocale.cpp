/*
 * Switches both the C library locale and ICU's default locale for the object's lifetime, saving
 * each one first and restoring both in the destructor; ok reports whether both switches succeeded.
 */
#include "support/ScopedLocale.h"

#include <unicode/locid.h>

#include <clocale>

namespace quillon::testing {

ScopedLocale::ScopedLocale(const char *posixName)
{
    if (const char *current = std::setlocale(LC_ALL, nullptr))
        savedPosix_ = current;
    savedIcu_ = icu::Locale::getDefault().getName();
    ok_ = std::setlocale(LC_ALL, posixName) != nullptr;
    // "tr_TR.UTF-8" names the ICU locale "tr_TR".
    QByteArray icuName(posixName);
    // Only the part before the dot names the ICU locale, and the POSIX C locale maps to
    // en_US_POSIX: "C.UTF-8" is cut to "C" and then becomes en_US_POSIX.
    if (const qsizetype dot = icuName.indexOf('.'); dot >= 0)
        icuName.truncate(dot);
    if (icuName == "C")
        icuName = "en_US_POSIX";
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(icuName.constData()), status);
    ok_ = ok_ && U_SUCCESS(status);
}

ScopedLocale::~ScopedLocale()
{
    std::setlocale(LC_ALL, savedPosix_.isEmpty() ? "C" : savedPosix_.constData());
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(savedIcu_.constData()), status);
}

} // namespace quillon::testing
