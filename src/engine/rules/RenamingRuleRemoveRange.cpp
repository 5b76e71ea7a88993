/*
 * Deletes the part of a name that lies between two positions. Each position is computed by
 * calculatePositionFor from its own option group: the first, the last, a count from the start, a
 * count from the end, or the nth occurrence of a character with a shift. The two positions may
 * come in either order. By default the range runs from the start of the name to the first "-"
 * counted from the beginning.
 */
#include "engine/rules/RenamingRuleRemoveRange.h"

#include <algorithm>

namespace quillon {

RenamingRuleRemoveRange::RenamingRuleRemoveRange()
{
    initOptions();
    setName(QStringLiteral("Remove Range"));
}

const QList<RenamingRule::OptionSpec> &RenamingRuleRemoveRange::optionSpecs() const
{
    // The entries follow the Option enum one for one, ten for the start, ten for the end and the
    // extension flag. By default the start radio is At First and the end radio is At Character.
    static const QList<OptionSpec> specs = {
        {QStringLiteral("removeRangeStartAtFirstRadio"), OptionType::Flag, true},
        {QStringLiteral("removeRangeStartAtPositionFromStartRadio"), OptionType::Flag, {}},
        {QStringLiteral("removeRangeStartAtPositionFromEndRadio"), OptionType::Flag, {}},
        {QStringLiteral("removeRangeStartAtCharacterRadio"), OptionType::Flag, {}},
        {QStringLiteral("removeRangeStartPositionFromStart"), OptionType::Integer, QVariant::fromValue<qint64>(0)},
        {QStringLiteral("removeRangeStartPositionFromEnd"), OptionType::Integer, QVariant::fromValue<qint64>(0)},
        {QStringLiteral("removeRangeStartCharacter"), OptionType::Text, QStringLiteral("-")},
        {QStringLiteral("removeRangeStartCharacterFrom"), OptionType::Text, QStringLiteral("Beginning")},
        {QStringLiteral("removeRangeStartCharacterOccurence"), OptionType::Integer, QVariant::fromValue<qint64>(1)},
        {QStringLiteral("removeRangeStartCharacterShift"), OptionType::Integer, QVariant::fromValue<qint64>(0)},
        {QStringLiteral("removeRangeEndAtLastRadio"), OptionType::Flag, {}},
        {QStringLiteral("removeRangeEndAtPositionFromStartRadio"), OptionType::Flag, {}},
        {QStringLiteral("removeRangeEndAtPositionFromEndRadio"), OptionType::Flag, {}},
        {QStringLiteral("removeRangeEndAtCharacterRadio"), OptionType::Flag, true},
        {QStringLiteral("removeRangeEndPositionFromStart"), OptionType::Integer, QVariant::fromValue<qint64>(0)},
        {QStringLiteral("removeRangeEndPositionFromEnd"), OptionType::Integer, QVariant::fromValue<qint64>(0)},
        {QStringLiteral("removeRangeEndCharacter"), OptionType::Text, QStringLiteral("-")},
        {QStringLiteral("removeRangeEndCharacterFrom"), OptionType::Text, QStringLiteral("Beginning")},
        {QStringLiteral("removeRangeEndCharacterOccurence"), OptionType::Integer, QVariant::fromValue<qint64>(1)},
        {QStringLiteral("removeRangeEndCharacterShift"), OptionType::Integer, QVariant::fromValue<qint64>(0)},
        {QStringLiteral("removeRangeIgnoreFileExtensionCheckBox"), OptionType::Flag, true},
    };
    return specs;
}

QString RenamingRuleRemoveRange::applyRuleWithString(const QString &name, const File &, const FileList &)
{
    // The start group has no "at last" choice and the end group has no "at first" choice, so this
    // false value fills the unused slot of calculatePositionFor in each call.
    static const QVariant no(false);
    const qint64 start = calculatePositionFor(
        name, optionAt(StartAtFirstRadio), no, optionAt(StartAtPositionFromStartRadio),
        optionAt(StartAtPositionFromEndRadio), optionAt(StartAtCharacterRadio), optionAt(StartPositionFromStart),
        optionAt(StartPositionFromEnd), optionAt(StartCharacter), optionAt(StartCharacterFrom),
        optionAt(StartCharacterOccurence), optionAt(StartCharacterShift));
    const qint64 end = calculatePositionFor(
        name, no, optionAt(EndAtLastRadio), optionAt(EndAtPositionFromStartRadio),
        optionAt(EndAtPositionFromEndRadio), optionAt(EndAtCharacterRadio), optionAt(EndPositionFromStart),
        optionAt(EndPositionFromEnd), optionAt(EndCharacter), optionAt(EndCharacterFrom),
        optionAt(EndCharacterOccurence), optionAt(EndCharacterShift));
    // Equal positions mark an empty stretch, so nothing is removed.
    if (start == end)
        return name;
    // The end may lie before the start. For example, on "abcdefgh" with start 5 and end 2, low is
    // 2 and high is 5, remove(2, 3) deletes "cde", and the result is "abfgh".
    const qint64 low = std::min(start, end), high = std::max(start, end);
    QString out = name;
    out.remove(low, high - low);
    return out;
}

} // namespace quillon
