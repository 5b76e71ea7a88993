/*
 * Inserts a tokenised text into a name at a place chosen by the options: the start, the end (the
 * default), a count from either end, or a spot relative to an occurrence of a given character. The
 * option table lists keys, types and defaults in the same order as the Option enum.
 * applyRuleWithString resolves the position and the text, and shouldIgnoreFileExtension reports
 * the extension flag.
 */
#include "engine/rules/RenamingRuleAddText.h"

namespace quillon {

RenamingRuleAddText::RenamingRuleAddText()
{
    initOptions();
    setName(QStringLiteral("Add Text"));
}

const QList<RenamingRule::OptionSpec> &RenamingRuleAddText::optionSpecs() const
{
    static const QList<OptionSpec> specs = {
        {QStringLiteral("addTextInsertText"), OptionType::AttributedText, QVariant::fromValue(AttributedString())},
        {QStringLiteral("addTextPlaceItAtStartRadio"), OptionType::Flag, QVariant()},
        {QStringLiteral("addTextPlaceItAtEndRadio"), OptionType::Flag, true},
        {QStringLiteral("addTextPlaceItAtPositionFromStartRadio"), OptionType::Flag, QVariant()},
        {QStringLiteral("addTextPlaceItAtPositionFromEndRadio"), OptionType::Flag, QVariant()},
        {QStringLiteral("addTextPlaceItAtCharTextRadio"), OptionType::Flag, QVariant()},
        {QStringLiteral("addTextPlacePositionFromStart"), OptionType::Integer, QVariant::fromValue<qint64>(0)},
        {QStringLiteral("addTextPlacePositionFromEnd"), OptionType::Integer, QVariant::fromValue<qint64>(0)},
        {QStringLiteral("addTextPlaceCharacter"), OptionType::Text, QStringLiteral("-")},
        {QStringLiteral("addTextPlaceCharacterFrom"), OptionType::Text, QStringLiteral("Beginning")},
        {QStringLiteral("addTextPlaceCharacterOccurence"), OptionType::Integer, QVariant::fromValue<qint64>(1)},
        {QStringLiteral("addTextPlaceCharacterShift"), OptionType::Integer, QVariant::fromValue<qint64>(0)},
        {QStringLiteral("addTextIgnoreFileExtensionCheckBox"), OptionType::Flag, true},
    };
    return specs;
}

QString RenamingRuleAddText::applyRuleWithString(const QString &name, const File &file, const FileList &)
{
    // The position is taken on the name as it reaches the rule.
    const qint64 at = calculatePositionFor(
        name, optionAt(PlaceItAtStartRadio), optionAt(PlaceItAtEndRadio), optionAt(PlaceItAtPositionFromStartRadio),
        optionAt(PlaceItAtPositionFromEndRadio), optionAt(PlaceItAtCharTextRadio), optionAt(PlacePositionFromStart),
        optionAt(PlacePositionFromEnd), optionAt(PlaceCharacter), optionAt(PlaceCharacterFrom),
        optionAt(PlaceCharacterOccurence), optionAt(PlaceCharacterShift));
    const QString text = parseAttrStringWithTokens(optionAt(InsertText), file);
    // If the text is empty once tokens are resolved, the name comes back as it is and no copy is
    // made.
    if (text.isEmpty())
        return name;
    QString out = name;
    // at comes from calculatePositionFor on this same name, so it is an index into it.
    out.insert(qsizetype(at), text);
    return out;
}

bool RenamingRuleAddText::shouldIgnoreFileExtension() const
{
    return flagAt(IgnoreFileExtensionCheckBox);
}

} // namespace quillon
