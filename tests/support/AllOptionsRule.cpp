/*
 * Implements the test rule kind that carries one option of each type, registers a factory for it
 * in an archive class table under its class name so unarchiving can build it, and compares option
 * values the way a reader of the rule sees them.
 */
#include "support/AllOptionsRule.h"

#include "support/ArchiveFixtures.h"

namespace quillon::testing {

AllOptionsRule::AllOptionsRule()
{
    // Inside this constructor body the virtual optionSpecs resolves to AllOptionsRule's override,
    // so initOptions sees the specs below.
    initOptions();
    setName(QStringLiteral("All Options"));
}

const QList<RenamingRule::OptionSpec> &AllOptionsRule::optionSpecs() const
{
    // A function-local static, so the list is built once and the returned reference stays valid;
    // each entry gives the option's name, type and default value.
    static const QList<OptionSpec> specs = {
        {QStringLiteral("allFlagCheckBox"), OptionType::Flag, true},
        {QStringLiteral("allInteger"), OptionType::Integer, QVariant::fromValue<qint64>(3)},
        {QStringLiteral("allText"), OptionType::Text, QStringLiteral("-")},
        {QStringLiteral("allAttributedText"), OptionType::AttributedText, QVariant::fromValue(AttributedString())},
        {QStringLiteral("allTokens"), OptionType::TextList, QStringList{QStringLiteral("a")}},
        {QStringLiteral("no_observe_state"), OptionType::Integer, QVariant::fromValue<qint64>(9)},
    };
    return specs;
}

KeyedClassTable classesWithAllOptionsRule(KeyedClassTable table)
{
    // The factory answers null when initWithCoder fails, so a bad archive yields no rule instead
    // of a half-read one.
    table.insert(QStringLiteral("RenamingRuleTestAllOptions"), [](KeyedUnarchiver &coder) -> KeyedCodingPtr {
        auto rule = std::make_shared<AllOptionsRule>();
        return rule->initWithCoder(coder) ? rule : nullptr;
    });
    return table;
}

bool sameOptionValue(const QVariant &a, const QVariant &b)
{
    const QMetaType attributed = QMetaType::fromType<AttributedString>();
    // Attributed text is compared by its describe() dump, and a value of another type on one side
    // is unequal.
    if (a.metaType() == attributed || b.metaType() == attributed)
        return a.metaType() == b.metaType() && describe(a.value<AttributedString>()) == describe(b.value<AttributedString>());
    // A list equals anything that converts to the same strings, e.g. a QVariantList holding "a"
    // against QStringList{"a"}; the validity check keeps an invalid value apart from an empty
    // list.
    if (a.typeId() == QMetaType::QStringList || b.typeId() == QMetaType::QStringList)
        return a.toStringList() == b.toStringList() && a.isValid() == b.isValid();
    // Otherwise type and value must both match, so a qint64 3 differs from an int 3.
    return a.typeId() == b.typeId() && a == b;
}

} // namespace quillon::testing
