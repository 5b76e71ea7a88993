/*
 * Checks that renaming rules survive a round trip through the keyed archiver and unarchiver, and
 * how token attachments are recognised. The helpers archive and load wrap the two platform calls.
 * load passes a class table that includes the test-only all-options kind. handMadeRule builds an
 * archive by hand, key by key, so tests can leave keys out or add unknown ones. The tests cover
 * the order of written keys, options that change, every registered kind's defaults, missing, extra
 * and wrongly typed keys, and token cells built from attachments.
 */
#include "engine/JNTokenAttachmentCell.h"
#include "engine/RenamingRule.h"
#include "engine/RuleRegistry.h"
#include "engine/Tokens.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "support/AllOptionsRule.h"
#include "support/ArchiveFixtures.h"

#include <gtest/gtest.h>

#include <plist/plist.h>

using namespace quillon;
using quillon::testing::AllOptionsRule;
using quillon::testing::ArchiveBuilder;

namespace {

// The archiver takes a QVariant root, so the rule is wrapped as a KeyedCodingPtr before encoding.
QByteArray archive(const RenamingRulePtr &rule)
{
    return KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue<KeyedCodingPtr>(rule));
}

RenamingRulePtr load(const QByteArray &bytes)
{
    // The class table lets the unarchiver build the AllOptionsRule test kind as well as the
    // registered kinds. fromArchivedValue turns the decoded value into a rule pointer. The tests
    // treat an empty pointer as a refused archive.
    return RenamingRule::fromArchivedValue(
        KeyedUnarchiver::unarchiveObjectWithData(bytes, quillon::testing::classesWithAllOptionsRule()));
}

// A rule of the test kind as the platform would store it, with the given
// extra or missing keys.
QByteArray handMadeRule(bool withEnabled, bool withText, bool withExtra)
{
    ArchiveBuilder b;
    // The root slot is reserved before any value is added and filled by set once the dictionary is
    // complete. Each value is added through the builder and referenced from the dictionary by UID.
    const quint64 root = b.reserve();
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "disclosureBtnMode", plist_new_uid(b.add(plist_new_bool(true))));
    if (withEnabled)
        plist_dict_set_item(dict, "enabled", plist_new_uid(b.add(plist_new_bool(true))));
    plist_dict_set_item(dict, "name", plist_new_uid(b.addString(QStringLiteral("Mine"))));
    plist_dict_set_item(dict, "allFlagCheckBox", plist_new_uid(b.add(plist_new_bool(false))));
    // quint64(-4) wraps to 2^64 - 4. The test below expects integerAt to give -4, so the stored
    // unsigned value has to read back as signed.
    plist_dict_set_item(dict, "allInteger", plist_new_uid(b.add(plist_new_uint(quint64(-4)))));
    if (withText)
        plist_dict_set_item(dict, "allText", plist_new_uid(b.addString(QStringLiteral("x"))));
    // This key belongs to no option of the kind, and loading must ignore it.
    if (withExtra)
        plist_dict_set_item(dict, "someOptionFromLater", plist_new_uid(b.addString(QStringLiteral("?"))));
    // The class entry names the kind and its superclass chain, which the unarchiver needs to pick
    // the factory.
    plist_dict_set_item(dict, "$class",
                        plist_new_uid(b.addClass(QStringLiteral("RenamingRuleTestAllOptions"),
                                                 {QStringLiteral("RenamingRule"), QStringLiteral("NSObject")})));
    b.set(root, dict);
    return b.finish(root);
}

} // namespace

TEST(RuleArchiving, WritesBaseKeysThenOptionsInOrderWithoutRunTimeState)
{
    auto rule = std::make_shared<AllOptionsRule>();
    // The expected list has the base keys first, then the options in declaration order, then
    // $class. It has no entry for StateOption, so run-time state is never written.
    const QStringList keys = quillon::testing::objectKeys(archive(rule), 1);
    EXPECT_EQ(keys, (QStringList{"disclosureBtnMode", "enabled", "name", "allFlagCheckBox", "allInteger", "allText",
                                 "allAttributedText", "allTokens", "$class"}));
}

TEST(RuleArchiving, EveryOptionRoundTrips)
{
    auto rule = std::make_shared<AllOptionsRule>();
    rule->setName(QStringLiteral("Renamed \u00e9"));
    rule->setDisclosureBtnMode(true);
    rule->setEnabled(false);
    rule->setOptionAt(AllOptionsRule::FlagOption, false);
    rule->setOptionAt(AllOptionsRule::IntegerOption, QVariant::fromValue<qint64>(-12));
    rule->setOptionAt(AllOptionsRule::TextOption, QVariant()); // absent stays absent
    rule->setOptionAt(AllOptionsRule::AttributedOption,
                      QVariant::fromValue(RenamingRule::createAttrStringFromTokens(u"A :Title: and :Image width:"_qs)));
    rule->setOptionAt(AllOptionsRule::ListOption, QStringList{u"{first --> last}"_qs, u"x"_qs});
    // The value 42 is not archived. The loaded rule reports 9 for StateOption, the value a fresh
    // rule of this kind holds.
    rule->setOptionAt(AllOptionsRule::StateOption, QVariant::fromValue<qint64>(42));

    const RenamingRulePtr back = load(archive(rule));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->className(), rule->className());
    EXPECT_EQ(back->name(), rule->name());
    EXPECT_TRUE(back->disclosureBtnMode());
    EXPECT_FALSE(back->enabled());
    // Each archived option is compared with sameOptionValue rather than QVariant equality. The
    // option name is streamed so a failure shows which option differs.
    for (const QString &name : rule->archivedOptionNames())
        EXPECT_TRUE(quillon::testing::sameOptionValue(back->option(name), rule->option(name))) << name.toStdString();
    EXPECT_EQ(back->optionAt(AllOptionsRule::StateOption), QVariant::fromValue<qint64>(9)); // not stored

    // The tokens come back as tokens and expand as before.
    FilePtr item = File::fromPath(u"/tmp/a.jpg"_qs, false);
    // The Title value contains a colon. The expansion below expects "T.1", so colons in meta
    // values come out as dots.
    item->setMeta(MetaDictionary{{u"Title"_qs, u"T:1"_qs}, {u"Image width"_qs, u"640"_qs}});
    EXPECT_EQ(RenamingRule::parseAttrStringWithTokens(back->optionAt(AllOptionsRule::AttributedOption), *item),
              u"A T.1 and 640"_qs);
}

TEST(RuleArchiving, EveryRegisteredKindRoundTripsItsDefaults)
{
    // Each registered kind is created with its defaults, archived and loaded back. The name and
    // the options are compared per kind.
    for (const QString &className : RuleRegistry::shared().classNames()) {
        const RenamingRulePtr rule = RuleRegistry::shared().create(className);
        const RenamingRulePtr back = load(archive(rule));
        ASSERT_TRUE(back) << className.toStdString();
        EXPECT_EQ(back->className(), className);
        EXPECT_EQ(back->name(), rule->name());
        EXPECT_EQ(back->enabled(), rule->enabled());
        for (const QString &name : rule->archivedOptionNames())
            EXPECT_TRUE(quillon::testing::sameOptionValue(back->option(name), rule->option(name)))
                << className.toStdString() << " " << name.toStdString();
    }
}

TEST(RuleArchiving, MissingKeysLoadAbsentAndExtraKeysAreIgnored)
{
    // The hand-made archive has no keys for the attributed and list options. They load as invalid
    // QVariants, not as the kind's defaults.
    const RenamingRulePtr full = load(handMadeRule(true, true, true));
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->enabled());
    EXPECT_TRUE(full->disclosureBtnMode());
    EXPECT_EQ(full->name(), u"Mine"_qs);
    EXPECT_EQ(full->integerAt(AllOptionsRule::IntegerOption), -4);
    EXPECT_EQ(full->textAt(AllOptionsRule::TextOption), u"x"_qs);
    // Keys the archive lacks replace the kind's defaults with absent.
    EXPECT_FALSE(full->optionAt(AllOptionsRule::AttributedOption).isValid());
    EXPECT_FALSE(full->optionAt(AllOptionsRule::ListOption).isValid());

    // Without an "enabled" key the rule loads disabled. Without "allText" the option is invalid,
    // yet textAt still reads it as an empty string.
    const RenamingRulePtr sparse = load(handMadeRule(false, false, false));
    ASSERT_TRUE(sparse);
    EXPECT_FALSE(sparse->enabled()); // archived without "enabled": disabled
    EXPECT_FALSE(sparse->optionAt(AllOptionsRule::TextOption).isValid());
    EXPECT_EQ(sparse->textAt(AllOptionsRule::TextOption), u""_qs);
}

TEST(RuleArchiving, OptionsOfTheWrongTypeRefuseTheRule)
{
    auto rule = std::make_shared<AllOptionsRule>();
    // Each pair sets one option to a value of the wrong type: a string for the flag, a list for
    // the integer, a number for the text, and numbers for the string list. Each such archive must
    // load as a null rule.
    for (const auto &[index, value] : QList<std::pair<int, QVariant>>{
             {AllOptionsRule::FlagOption, u"yes"_qs},
             {AllOptionsRule::IntegerOption, QVariantList{}},
             {AllOptionsRule::TextOption, 5},
             {AllOptionsRule::ListOption, QVariantList{1, 2}},
         }) {
        auto bad = std::make_shared<AllOptionsRule>();
        bad->setOptionAt(index, value);
        EXPECT_FALSE(load(archive(bad))) << index;
    }
    // The untouched rule loads, so each refusal above comes from the bad value alone.
    EXPECT_TRUE(load(archive(rule)));
}

TEST(JNTokenAttachmentCell, RecognisesTokensByTheirWrapperName)
{
    // Builds an attachment around a file wrapper with the given file name and raw contents.
    auto wrapper = [](const QString &name, const QByteArray &contents) {
        auto w = std::make_shared<FileWrapper>();
        w->preferredFilename = name;
        w->regularFileContents = contents;
        return std::make_shared<TextAttachment>(w);
    };
    struct Case
    {
        TextAttachmentPtr attachment;
        bool token;
        std::optional<QString> key;
    };
    // The cases are a real token, a Token.ftc wrapper whose UTF-8 contents decode to the key, a
    // Token.ftc wrapper with bytes that are not UTF-8 (still a cell, but with no key), a wrapper
    // with another file name, an attachment with no wrapper, and a null attachment.
    const QList<Case> cases{
        {tokens::tokenAttachmentWithString(u"Title"_qs), true, u"Title"_qs},
        {wrapper(u"Token.ftc"_qs, "\xc3\x84rger"), true, u"\u00c4rger"_qs},
        {wrapper(u"Token.ftc"_qs, "\xff\xfe"), true, std::nullopt},
        {wrapper(u"image.png"_qs, "Title"), false, std::nullopt},
        {std::make_shared<TextAttachment>(), false, std::nullopt},
        {nullptr, false, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto cell = JNTokenAttachmentCell::textAttachmentCellWithTextAttachment(c.attachment);
        EXPECT_EQ(bool(cell), c.token);
        if (cell) {
            EXPECT_EQ(cell->stringValue(), c.key);
            EXPECT_FALSE(cell->myHighlighted());
        }
        // tokenKey must agree with the expected key in every case, including the null attachment.
        EXPECT_EQ(tokens::tokenKey(c.attachment), c.key);
    }
    // The cell answers its wrapper's contents whatever the wrapper's name.
    EXPECT_EQ(JNTokenAttachmentCell(wrapper(u"other"_qs, "k")).stringValue(), u"k"_qs);
    // An attachment without a wrapper gives a cell whose value is nullopt.
    EXPECT_EQ(JNTokenAttachmentCell(std::make_shared<TextAttachment>()).stringValue(), std::nullopt);
}
