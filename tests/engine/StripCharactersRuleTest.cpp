#include "engine/rules/RenamingRuleStripCharacters.h"
#include "support/RuleCases.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

struct StripCase
{
    const char16_t *name;
    QList<OptionValue> options;
    const char16_t *expected;
};

QString q(const char16_t *s) { return QString::fromUtf16(s); }

const QVariant yes(true), no(false);
const char *const kBeginning = "stripCharactersOccurencesBeginningRadio";
const char *const kEnd = "stripCharactersOccurencesEndRadio";
const char *const kEverywhere = "stripCharactersOccurencesEverywhereRadio";
const char *const kLetters = "stripCharactersLettersCheckBox";
const char *const kDigits = "stripCharactersDigitsCheckBox";
const char *const kSpecial = "stripCharactersSpecialCheckBox";
const char *const kBrackets = "stripCharactersBracketsCheckBox";
const char *const kCustom = "stripCharactersCustomCheckBox";
const char *const kCustomText = "stripCharactersCustomText";
const char *const kCaseSensitive = "stripCharactersCaseSensitiveCheckBox";
const char *const kIgnoreExt = "stripCharactersIgnoreFileExtensionCheckBox";

} // namespace

TEST(StripCharactersRule, Table)
{
    const StripCase cases[] = {
        {u"2021-05_photo (1).jpg", {}, u"2021-05_photo (1).jpg"},
        {u"01 - Intro", {{kEverywhere, no}, {kBeginning, yes}, {kDigits, yes}}, u" - Intro"},
        {u"Intro 02", {{kEverywhere, no}, {kEnd, yes}, {kDigits, yes}}, u"Intro "},
        {u"2021-05_photo.jpg", {{kDigits, yes}, {kSpecial, yes}}, u"photo.jpg"},
        {u"2021-05_photo.jpg", {{kDigits, yes}, {kSpecial, yes}, {kIgnoreExt, no}}, u"photojpg"},
        {u"abc.txt", {{kLetters, yes}}, u".txt"},
        {u"XxY", {{kCustom, yes}, {kCustomText, u"x"_qs}}, u"Y"},
        {u"XxY", {{kCustom, yes}, {kCustomText, u"x"_qs}, {kCaseSensitive, yes}}, u"XY"},
        {u"\u00C9\u00E9", {{kCustom, yes}, {kCustomText, u"\u00E9"_qs}}, u"\u00C9"},
        {u"ab", {{kCustomText, u"ab"_qs}}, u"ab"},
        {u"123", {{kEverywhere, no}, {kBeginning, yes}, {kDigits, yes}}, u""},
        {u"123", {{kEverywhere, no}, {kEnd, yes}, {kDigits, yes}}, u""},
        // Beginning wins over end, end over everywhere.
        {u"1a1a1", {{kBeginning, yes}, {kEnd, yes}, {kDigits, yes}}, u"a1a1"},
        {u"1a1a1", {{kEnd, yes}, {kDigits, yes}}, u"1a1a"},
        {u"1a1", {{kEverywhere, no}, {kDigits, yes}}, u"1a1"},
        // Brackets and special; the space, quotes, colon and angle brackets are in no class.
        {u"[a] {b} (c) 'd' \"e\" <f>; g|h:", {{kBrackets, yes}, {kSpecial, yes}},
         u"a b c 'd' \"e\" <f>; g|h:"},
        {u"!@#$%^&*_-+=~`?/\\.,x", {{kSpecial, yes}, {kIgnoreExt, no}}, u"x"},
        // A character outside the BMP goes as a whole; a combining mark stays.
        {u"a\U0001F600b\U0001F600", {{kEverywhere, no}, {kEnd, yes}, {kCustom, yes}, {kCustomText, u"\U0001F600"_qs}},
         u"a\U0001F600b"},
        {u"\U0001F600a", {{kCustom, yes}, {kCustomText, u"\U0001F600"_qs}}, u"a"},
        {u"e\u0301", {{kLetters, yes}}, u"\u0301"},
        {u"", {{kLetters, yes}}, u""},
    };
    for (const StripCase &c : cases) {
        auto rule = std::make_shared<RenamingRuleStripCharacters>();
        setOptions(*rule, c.options);
        EXPECT_EQ(applied(*rule, q(c.name)), q(c.expected)) << QString::fromUtf16(c.name).toStdString();
    }
}
