#pragma once

#include <QString>

// ICU string transforms, case mapping and spell-out behind small functions.
// Everything here is independent of the process locale except spellOut with
// no locale given, which follows ICU's default locale (the user's locale).
namespace quillon::transforms {

// Transform identifiers used by the rules.
inline const QString kAnyToLatin = QStringLiteral("Any-Latin");
inline const QString kHanToLatin = QStringLiteral("Han-Latin");
// Decompose, remove the nonspacing marks, recompose.
inline const QString kStripCombiningMarks = QStringLiteral("NFD; [:Mn:] Remove; NFC");

// The transform `id` applied forward over the whole text. Each transform is
// created once (per thread) and reused; an id ICU cannot build leaves the
// text as it is.
QString transliterate(const QString &text, const QString &id);

// Full Unicode case mapping in the root locale: one character may become
// several ("ß" upper-cases to "SS").
QString toUpper(const QString &text);
QString toLower(const QString &text);
// The first character of every word (ICU word boundaries) title-cased, every
// other character lower-cased.
QString toCapitalized(const QString &text);

// The number in words (ICU rule-based spell-out) in the locale `localeId`
// (for example "en" or "de_DE"); an empty id uses ICU's default locale.
// Formatters are created once per locale (per thread) and reused.
QString spellOut(qint64 value, const QString &localeId = QString());

} // namespace quillon::transforms
