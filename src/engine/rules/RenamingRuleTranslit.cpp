/*
 * Transliterates names through the platform transform layer. Toward Latin it runs the any-to-Latin
 * transform, then optionally a second pass that removes combining marks. From Latin it maps the
 * chosen language name to a transform id. By default the rule converts to Latin, strips accents,
 * and has Arabic as its language.
 */
#include "engine/rules/RenamingRuleTranslit.h"

#include "platform/StringTransforms.h"

namespace quillon {

RenamingRuleTranslit::RenamingRuleTranslit()
{
    initOptions();
    setName(QStringLiteral("Translit"));
}

const QList<RenamingRule::OptionSpec> &RenamingRuleTranslit::optionSpecs() const
{
    static const QList<OptionSpec> specs = {
        {QStringLiteral("translitLanguage"), OptionType::Text, QStringLiteral("Arabic")},
        {QStringLiteral("translitDirectionXToEnglishRadio"), OptionType::Flag, true},
        {QStringLiteral("translitDirectionEnglishToXRadio"), OptionType::Flag, {}},
        {QStringLiteral("translitStripAccentsAndDiacriticsCheckBox"), OptionType::Flag, true},
        {QStringLiteral("translitIgnoreFileExtensionCheckBox"), OptionType::Flag, true},
    };
    return specs;
}

QString RenamingRuleTranslit::transformForLanguage(const QString &language)
{
    // The match is exact and case sensitive. A listed name such as "Greek" gives the id
    // "Latin-Greek"; any other name falls back to the Han transform.
    static const char *const scripts[] = {"Katakana", "Hiragana", "Hangul", "Arabic",
                                          "Hebrew", "Thai", "Cyrillic", "Greek"};
    for (const char *script : scripts) {
        if (language == QLatin1String(script))
            return QStringLiteral("Latin-") + language;
    }
    return transforms::kHanToLatin;
}

QString RenamingRuleTranslit::translitToEnglish(const QString &text) const
{
    QString out = transforms::transliterate(text, transforms::kAnyToLatin);
    // Marks are stripped in a second pass over the already Latin text, so accents produced by the
    // first pass are removed too.
    if (flagAt(StripAccentsAndDiacritics))
        out = transforms::transliterate(out, transforms::kStripCombiningMarks);
    return out;
}

QString RenamingRuleTranslit::translitFromEnglish(const QString &text, const QString &transformId)
{
    return transforms::transliterate(text, transformId);
}

QString RenamingRuleTranslit::applyRuleWithString(const QString &name, const File &, const FileList &)
{
    if (flagAt(DirectionXToEnglishRadio))
        return translitToEnglish(name);
    if (flagAt(DirectionEnglishToXRadio))
        return translitFromEnglish(name, transformForLanguage(textAt(Language)));
    // With neither direction radio set, the rule returns an empty name.
    return QStringLiteral("");
}

} // namespace quillon
