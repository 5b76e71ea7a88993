/*
 * Runs table-driven cases through the strip-characters rule. Each RuleCase holds an input name,
 * option overrides and the expected result, and check applies the kind named by its class name.
 * The constants switch on one character class or pick the position radio, and custom adds a custom
 * character set with optional case sensitivity. With no options the name comes back unchanged, and
 * a dot before the extension stays unless the extension is included.
 */
#include "engine/rules/RenamingRuleStripCharacters.h"
#include "support/RuleCases.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

// Beginning and end switch the everywhere radio off explicitly. The cases show that end wins over
// everywhere anyway, and that with only everywhere switched off nothing is stripped.
const QList<OptionValue> kAtBeginning{{"stripCharactersOccurencesEverywhereRadio", no()},
                                      {"stripCharactersOccurencesBeginningRadio", yes()}};
const QList<OptionValue> kAtEnd{{"stripCharactersOccurencesEverywhereRadio", no()},
                                {"stripCharactersOccurencesEndRadio", yes()}};
const OptionValue kLetters{"stripCharactersLettersCheckBox", yes()};
const OptionValue kDigits{"stripCharactersDigitsCheckBox", yes()};
const OptionValue kSpecial{"stripCharactersSpecialCheckBox", yes()};
const OptionValue kBrackets{"stripCharactersBracketsCheckBox", yes()};
// Setting the ignore-extension checkbox to no lets the extension take part. With digits and
// specials, "2021-05_photo.jpg" becomes "photojpg" instead of "photo.jpg".
const OptionValue kKeepExtension{"stripCharactersIgnoreFileExtensionCheckBox", no()};

// Case sensitivity defaults to off: "x" strips both X and x from "XxY", while the case-sensitive
// form keeps X.
QList<OptionValue> custom(const char16_t *text, bool caseSensitive = false)
{
    return {{"stripCharactersCustomCheckBox", yes()},
            {"stripCharactersCustomText", s(text)},
            {"stripCharactersCaseSensitiveCheckBox", caseSensitive}};
}

} // namespace

class StripCharactersRule : public RuleCaseTest
{
};

TEST_P(StripCharactersRule, Strips)
{
    check(u"RenamingRuleStripCharacters"_qs);
}

// The custom text without its checkbox leaves "ab" unchanged. Stripping digits at either end of
// "123" removes the whole run and leaves an empty name.
INSTANTIATE_TEST_SUITE_P(Cases, StripCharactersRule, ::testing::Values(
    RuleCase{u"2021-05_photo (1).jpg", {}, u"2021-05_photo (1).jpg"},
    RuleCase{u"01 - Intro", kAtBeginning + QList<OptionValue>{kDigits}, u" - Intro"},
    RuleCase{u"Intro 02", kAtEnd + QList<OptionValue>{kDigits}, u"Intro "},
    RuleCase{u"2021-05_photo.jpg", {kDigits, kSpecial}, u"photo.jpg"},
    RuleCase{u"2021-05_photo.jpg", {kDigits, kSpecial, kKeepExtension}, u"photojpg"},
    RuleCase{u"abc.txt", {kLetters}, u".txt"},
    RuleCase{u"XxY", custom(u"x"), u"Y"},
    RuleCase{u"XxY", custom(u"x", true), u"XY"},
    RuleCase{u"\u00C9\u00E9", custom(u"\u00E9"), u"\u00C9"},
    RuleCase{u"ab", {{"stripCharactersCustomText", s(u"ab")}}, u"ab"},
    RuleCase{u"123", kAtBeginning + QList<OptionValue>{kDigits}, u""},
    RuleCase{u"123", kAtEnd + QList<OptionValue>{kDigits}, u""},
    // Beginning wins over end, end over everywhere.
    RuleCase{u"1a1a1", kAtBeginning + kAtEnd + QList<OptionValue>{kDigits}, u"a1a1"},
    RuleCase{u"1a1a1", {{"stripCharactersOccurencesEndRadio", yes()}, kDigits}, u"1a1a"},
    RuleCase{u"1a1", {{"stripCharactersOccurencesEverywhereRadio", no()}, kDigits}, u"1a1"},
    // The space, quotes, colon, semicolon, bar and angle brackets are in no class.
    RuleCase{u"[a] {b} (c) 'd' \"e\" <f>; g|h:", {kBrackets, kSpecial}, u"a b c 'd' \"e\" <f>; g|h:"},
    RuleCase{u"!@#$%^&*_-+=~`?/\\.,x", {kSpecial, kKeepExtension}, u"x"},
    // A character outside the BMP goes as a whole; a combining mark stays.
    RuleCase{u"a\U0001F600b\U0001F600", kAtEnd + custom(u"\U0001F600"), u"a\U0001F600b"},
    RuleCase{u"\U0001F600a", custom(u"\U0001F600"), u"a"},
    RuleCase{u"e\u0301", {kLetters}, u"\u0301"},
    // A lone surrogate in the custom text matches that code unit, nothing else.
    RuleCase{u"a\xD800" u"b\uFFFD", custom(u"\xD800"), u"ab\uFFFD"},
    RuleCase{u"", {kLetters}, u""}));
