#pragma once

#include <QString>
#include <QStringView>

#include <unicode/unistr.h>

// Conversions between Qt and ICU strings (both UTF-16).
namespace quillon::icu_string {

// A read-only ICU string over the Qt text; the text must outlive it.
inline icu::UnicodeString alias(QStringView s)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
}

inline icu::UnicodeString copy(QStringView s)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
}

inline QString toQString(const icu::UnicodeString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

} // namespace quillon::icu_string
