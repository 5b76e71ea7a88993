/*
 * Runs table-driven cases through the transliteration rule and checks its script directions. By
 * default the rule converts any script to Latin with accents stripped. fromLatin switches to the
 * Latin-to-script direction with a named language. The scripts test feeds one Latin word through
 * each listed language and checks that every "a" is replaced.
 */
#include "engine/rules/RenamingRuleTranslit.h"
#include "support/RuleCases.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

// A null language leaves the language option absent. That case, like an unknown name, falls back
// to Han to Latin.
QList<OptionValue> fromLatin(const char16_t *language, QList<OptionValue> more = {})
{
    return QList<OptionValue>{{"translitDirectionXToEnglishRadio", no()},
                              {"translitDirectionEnglishToXRadio", yes()},
                              {"translitLanguage", language ? s(language) : QVariant()}}
        + more;
}

// Keeps accents and diacritics in the script-to-Latin direction.
const OptionValue kKeepMarks{"translitStripAccentsAndDiacriticsCheckBox", no()};

} // namespace

class TranslitRule : public RuleCaseTest
{
};

TEST_P(TranslitRule, Transliterates)
{
    check(u"RenamingRuleTranslit"_qs);
}

// With marks kept, the Han case keeps its tone marks. With marks stripped, it gives plain
// space-separated syllables.
INSTANTIATE_TEST_SUITE_P(Cases, TranslitRule, ::testing::Values(
    // Any script to Latin, marks stripped by default.
    RuleCase{u"\u043F\u0440\u0438\u0432\u0435\u0442.txt", {}, u"privet.txt"},
    RuleCase{u"\u0391\u03B8\u03AE\u03BD\u03B1", {}, u"Athena"},
    RuleCase{u"caf\u00E9", {}, u"cafe"},
    RuleCase{u"cafe\u0301", {}, u"cafe"},
    RuleCase{u"plain name", {}, u"plain name"},
    RuleCase{u"\u4E2D\u6587", {}, u"zhong wen"},
    RuleCase{u"caf\u00E9", {kKeepMarks}, u"caf\u00E9"},
    RuleCase{u"\u4E2D\u6587", {kKeepMarks}, u"zh\u014Dng w\u00E9n"},
    // Latin to a script: digits, spaces and punctuation stay.
    RuleCase{u"privet mir 42-1", fromLatin(u"Cyrillic"), u"\u043F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440 42-1"},
    RuleCase{u"sushi", fromLatin(u"Katakana"), u"\u30B9\u30B7"},
    RuleCase{u"sushi", fromLatin(u"Hiragana"), u"\u3059\u3057"},
    RuleCase{u"kimchi", fromLatin(u"Hangul"), u"\uD0B4\uCE58"},
    RuleCase{u"alpha", fromLatin(u"Greek"), u"\u1F00\u03BB\u03C6\u03B1"},
    // The strip option is not read in this direction.
    RuleCase{u"caf\u00E9", fromLatin(u"Greek", {{"translitStripAccentsAndDiacriticsCheckBox", yes()}}),
             u"\u03BA\u03B1\u03C6\u03AD"},
    // A name not in the table (letter case counts) selects Han to Latin.
    RuleCase{u"Latin name", fromLatin(u"cyrillic"), u"Latin name"},
    RuleCase{u"\u4E2D", fromLatin(u"Klingon"), u"zh\u014Dng"},
    RuleCase{u"Latin name", fromLatin(nullptr), u"Latin name"},
    // Neither direction: the empty text; the extension comes back.
    RuleCase{u"photo.jpg", {{"translitDirectionXToEnglishRadio", no()}}, u".jpg"},
    RuleCase{u"photo", {{"translitDirectionXToEnglishRadio", QVariant()}}, u""}));

// Only checks that the result is non-empty and holds no Latin "a", not the exact spelling for each
// script.
TEST(TranslitRuleScripts, EveryListedScriptChangesLatinLetters)
{
    for (const char16_t *language :
         {u"Katakana", u"Hiragana", u"Hangul", u"Arabic", u"Hebrew", u"Thai", u"Cyrillic", u"Greek"}) {
        // A fresh rule for each language, so options from the previous script do not carry over.
        RenamingRuleTranslit rule;
        setOptions(rule, fromLatin(language));
        const QString out = applied(rule, u"salam"_qs);
        EXPECT_FALSE(out.isEmpty()) << QString::fromUtf16(language).toStdString();
        EXPECT_FALSE(out.contains(u'a')) << QString::fromUtf16(language).toStdString() << " gave " << out.toStdString();
    }
}
