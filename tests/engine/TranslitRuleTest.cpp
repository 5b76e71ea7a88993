#include "engine/rules/RenamingRuleTranslit.h"
#include "support/RuleCases.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

struct TranslitCase
{
    const char16_t *name;
    QList<OptionValue> options;
    const char16_t *expected;
};

QString q(const char16_t *s) { return QString::fromUtf16(s); }

const QVariant yes(true), no(false);
const char *const kLanguage = "translitLanguage";
const char *const kToLatin = "translitDirectionXToEnglishRadio";
const char *const kFromLatin = "translitDirectionEnglishToXRadio";
const char *const kStrip = "translitStripAccentsAndDiacriticsCheckBox";

QList<OptionValue> fromLatin(const char16_t *language)
{
    return {{kToLatin, no}, {kFromLatin, yes}, {kLanguage, q(language)}};
}

} // namespace

TEST(TranslitRule, Table)
{
    const TranslitCase cases[] = {
        // Any script to Latin, marks stripped by default.
        {u"\u043F\u0440\u0438\u0432\u0435\u0442.txt", {}, u"privet.txt"},
        {u"\u0391\u03B8\u03AE\u03BD\u03B1", {}, u"Athena"},
        {u"caf\u00E9", {}, u"cafe"},
        {u"cafe\u0301", {}, u"cafe"},
        {u"plain name", {}, u"plain name"},
        {u"\u4E2D\u6587", {}, u"zhong wen"},
        {u"caf\u00E9", {{kStrip, no}}, u"caf\u00E9"},
        {u"\u4E2D\u6587", {{kStrip, no}}, u"zh\u014Dng w\u00E9n"},
        // Latin to a script: digits, spaces and punctuation stay.
        {u"privet mir 42-1", fromLatin(u"Cyrillic"), u"\u043F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440 42-1"},
        {u"sushi", fromLatin(u"Katakana"), u"\u30B9\u30B7"},
        {u"sushi", fromLatin(u"Hiragana"), u"\u3059\u3057"},
        {u"kimchi", fromLatin(u"Hangul"), u"\uD0B4\uCE58"},
        {u"alpha", fromLatin(u"Greek"), u"\u1F00\u03BB\u03C6\u03B1"},
        // The strip option is not read in this direction.
        {u"caf\u00E9", {{kToLatin, no}, {kFromLatin, yes}, {kLanguage, u"Greek"_qs}, {kStrip, yes}},
         u"\u03BA\u03B1\u03C6\u03AD"},
        // A name not in the table (letter case counts) selects Han to Latin.
        {u"Latin name", fromLatin(u"cyrillic"), u"Latin name"},
        {u"\u4E2D", fromLatin(u"Klingon"), u"zh\u014Dng"},
        {u"Latin name", {{kToLatin, no}, {kFromLatin, yes}, {kLanguage, QVariant()}}, u"Latin name"},
        // Neither direction: the empty text; the extension comes back.
        {u"photo.jpg", {{kToLatin, no}}, u".jpg"},
        {u"photo", {{kToLatin, QVariant()}}, u""},
    };
    for (const TranslitCase &c : cases) {
        auto rule = std::make_shared<RenamingRuleTranslit>();
        setOptions(*rule, c.options);
        EXPECT_EQ(applied(*rule, q(c.name)), q(c.expected)) << QString::fromUtf16(c.name).toStdString();
    }
}

TEST(TranslitRule, EveryListedScriptChangesLatinLetters)
{
    for (const char16_t *language :
         {u"Katakana", u"Hiragana", u"Hangul", u"Arabic", u"Hebrew", u"Thai", u"Cyrillic", u"Greek"}) {
        auto rule = std::make_shared<RenamingRuleTranslit>();
        setOptions(*rule, fromLatin(language));
        const QString out = applied(*rule, u"salam"_qs);
        EXPECT_FALSE(out.isEmpty()) << q(language).toStdString();
        EXPECT_FALSE(out.contains(u'a')) << q(language).toStdString() << " gave " << out.toStdString();
    }
}
