/*
 * Thin wrappers over ICU. Transliterators, a root-locale word break iterator and spell-out
 * formatters are built lazily and cached in thread_local storage, so each thread owns its
 * instances and no locking is needed. Text is copied into ICU strings through icu_string::copy and
 * converted back with toQString. Case mapping uses Qt directly for all-ASCII text and ICU
 * root-locale full mapping otherwise.
 */
#include "platform/StringTransforms.h"

#include "platform/Ascii.h"
#include "platform/IcuString.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/translit.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace quillon::transforms {

namespace {

// Null when ICU could not build the transform; remembered either way.
const icu::Transliterator *transliterator(const QString &id)
{
    // The cache is keyed by the id's UTF-16 code units. A failed creation is stored as null, so a
    // bad id is not retried on every call.
    thread_local std::unordered_map<std::u16string, std::unique_ptr<icu::Transliterator>> cache;
    const std::u16string key(reinterpret_cast<const char16_t *>(id.utf16()), size_t(id.size()));
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance(icu_string::copy(id), UTRANS_FORWARD, status));
    if (U_FAILURE(status))
        t.reset();
    return cache.emplace(key, std::move(t)).first->second.get();
}

icu::BreakIterator *wordIterator()
{
    // The lambda runs once per thread, on the first call. A failed creation stays null for the
    // life of that thread.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            it.reset();
        return it;
    }();
    return iterator.get();
}

} // namespace

QString transliterate(const QString &text, const QString &id)
{
    const icu::Transliterator *t = transliterator(id);
    // An id ICU could not build, or empty text, returns the input unchanged.
    if (!t || text.isEmpty())
        return text;
    icu::UnicodeString s = icu_string::copy(text);
    t->transliterate(s);
    return icu_string::toQString(s);
}

namespace {

QString mapCase(const QString &text, bool upper)
{
    // ASCII text skips the copy into ICU and back; Qt maps only the ASCII letters.
    if (isAscii(text))
        return upper ? text.toUpper() : text.toLower();
    icu::UnicodeString s = icu_string::copy(text);
    if (upper)
        s.toUpper(icu::Locale::getRoot());
    else
        s.toLower(icu::Locale::getRoot());
    return icu_string::toQString(s);
}

} // namespace

QString toUpper(const QString &text)
{
    return mapCase(text, true);
}

QString toLower(const QString &text)
{
    return mapCase(text, false);
}

QString toCapitalized(const QString &text)
{
    icu::UnicodeString s = icu_string::copy(text);
    // The character at each word start is title-cased as it is, even when it
    // is no letter ("2nd" stays "2nd").
    s.toTitle(wordIterator(), icu::Locale::getRoot(), U_TITLECASE_NO_BREAK_ADJUSTMENT);
    return icu_string::toQString(s);
}

QString spellOut(qint64 value, const QString &localeId)
{
    // The id is handed to ICU as UTF-8 bytes; an empty id falls back to ICU's default locale.
    const icu::Locale locale =
        localeId.isEmpty() ? icu::Locale::getDefault() : icu::Locale(localeId.toUtf8().constData());
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::RuleBasedNumberFormat>> cache;
    // The cache is keyed by ICU's name for the resulting locale, not by the raw id.
    const std::string key = locale.getName();
    auto it = cache.find(key);
    if (it == cache.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RuleBasedNumberFormat> f(new icu::RuleBasedNumberFormat(icu::URBNF_SPELLOUT, locale, status));
        if (U_FAILURE(status))
            f.reset();
        it = cache.emplace(key, std::move(f)).first;
    }
    // A formatter that failed to build is cached as null, and the number is given in digits
    // instead, so 42 gives "42".
    if (!it->second)
        return QString::number(value);
    icu::UnicodeString out;
    it->second->format(int64_t(value), out);
    return icu_string::toQString(out);
}

} // namespace quillon::transforms
