/*
 * Each text rule kind is set away from its defaults, with metadata tokens, applied to a name,
 * saved alone in a preset and loaded back. The loaded rule must then match option by option and
 * give the same name. The parameter list at the end holds one case per kind; kMeta supplies the
 * values the tokens expand to.
 */
#include "presets/Preset.h"

#include "engine/RuleRegistry.h"
#include "engine/rules/RenamingRuleRegEx.h"
#include "support/AllOptionsRule.h"
#include "support/RuleCases.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

// A text rule set away from its defaults, tokens included, and what it makes
// of a name for an item with the metadata below.
struct PresetCase
{
    // The registry name used to create the rule.
    const char *className;
    QList<OptionValue> options;
    // UTF-16 literals, read with QString::fromUtf16.
    const char16_t *name;
    const char16_t *expected;
};

// The item metadata: ":Title:" expands to "Sea" and ":Image width:" to "800".
const MetaDictionary kMeta{{u"Title"_qs, u"Sea"_qs}, {u"Image width"_qs, u"800"_qs}};

} // namespace

class TextRulesThroughPreset : public ::testing::TestWithParam<PresetCase>
{
};

TEST_P(TextRulesThroughPreset, RestoresOptionsAndTokens)
{
    const PresetCase &c = GetParam();
    const RenamingRulePtr rule = RuleRegistry::shared().create(QString::fromLatin1(c.className));
    ASSERT_TRUE(rule);
    setOptions(*rule, c.options);
    rule->setName(u"Mine"_qs);
    // ASSERT, so a case whose settings give the wrong name stops before the preset is written.
    ASSERT_EQ(applied(*rule, QString::fromUtf16(c.name), kMeta), QString::fromUtf16(c.expected));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"p.qup"_qs);
    ASSERT_TRUE(Preset::initWithRules({rule})->saveToFile(path));
    const PresetPtr back = Preset::initFromFile(path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->rules().size(), 1);
    const RenamingRulePtr &loaded = back->rules()[0];
    EXPECT_EQ(loaded->className(), rule->className());
    EXPECT_EQ(loaded->name(), u"Mine"_qs);
    // Every archived option of the original must match the loaded rule's value under
    // sameOptionValue.
    for (const QString &name : rule->archivedOptionNames())
        EXPECT_TRUE(sameOptionValue(loaded->option(name), rule->option(name))) << name.toStdString();
    // The tokens come back as tokens: the loaded rule expands them alike.
    EXPECT_EQ(applied(*loaded, QString::fromUtf16(c.name), kMeta), QString::fromUtf16(c.expected));
}

// ReplaceText example: ":Title:" becomes "Sea", and with only the last case-sensitive match
// chosen, "Sea sea Sea" turns into "Sea sea [800]". RegEx example: "12" matches "([0-9]+)" and is
// replaced by "Sea-$1", giving "IMG Sea-12.jpg". RemoveText example: the case option is left
// unset, and the expected name shows that "-SEA" still matches "-Sea" and is removed once.
INSTANTIATE_TEST_SUITE_P(Kinds, TextRulesThroughPreset, ::testing::Values(
    PresetCase{"RenamingRuleAddText",
               {{"addTextInsertText", tokenText(u" :Title: (:Image width:)")},
                {"addTextPlaceItAtEndRadio", no()},
                {"addTextPlaceItAtCharTextRadio", yes()},
                {"addTextPlaceCharacter", s(u"-")},
                {"addTextPlaceCharacterFrom", s(u"End")},
                {"addTextPlaceCharacterShift", n(-1)},
                {"addTextIgnoreFileExtensionCheckBox", no()}},
               u"a-b-c.jpg", u"a- Sea (800)b-c.jpg"},
    PresetCase{"RenamingRuleReplaceText",
               {{"replaceTextReplacedText", tokenText(u":Title:")},
                {"replaceTextNewText", tokenText(u"[:Image width:]")},
                {"replaceTextOccurencesAllRadio", no()},
                {"replaceTextOccurencesLastRadio", yes()},
                {"replaceTextCaseSensitiveCheckBox", yes()}},
               u"Sea sea Sea.jpg", u"Sea sea [800].jpg"},
    PresetCase{"RenamingRuleRemoveText",
               {{"removeTextRemovedText", tokenText(u"-:Title:")},
                {"removeTextOccurencesAllRadio", no()},
                {"removeTextOccurencesFirstRadio", yes()},
                {"removeTextCaseSensitiveCheckBox", QVariant()}},
               u"a-SEA-sea.jpg", u"a-sea.jpg"},
    PresetCase{"RenamingRuleRegEx",
               {{"regExCustomReplaceText", QVariant::fromValue(AttributedString(u"([0-9]+)"_qs))},
                {"regExCustomWithText", tokenText(u":Title:-$1")},
                {"regExCaseSensitiveCheckBox", no()},
                {"regExDescription", QVariant::fromValue(RenamingRuleRegEx::createDescriptionStringWithTitle(
                                           u"Numbers"_qs, u"Puts the title before each number"_qs))}},
               u"IMG 12.jpg", u"IMG Sea-12.jpg"},
    PresetCase{"RenamingRuleMoveText",
               {{"moveTextToken", QStringList{u"{1st '-' from end plus 1 chars --> last}"_qs,
                                              u"{first --> 1st '-' from end}"_qs}},
                {"moveTextStartAtFirstRadio", no()},
                {"moveTextStartAtCharacterRadio", yes()},
                {"moveTextStartCharacter", s(u"'")},
                {"moveTextEndCharacterOccurence", n(0)}},
               u"2021-05-photo.jpg", u"photo2021-05.jpg"}));
