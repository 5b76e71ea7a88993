/*
 * Removes text from a name by running the shared occurrence replacement with an empty replacement,
 * after expanding tokens in the search text for each file. A flag can empty the whole name
 * instead.
 */
#include "engine/rules/RenamingRuleRemoveText.h"

#include "engine/rules/TextOccurrences.h"

namespace quillon {

RenamingRuleRemoveText::RenamingRuleRemoveText()
{
    initOptions();
    setName(QStringLiteral("Remove Text"));
}

const QList<RenamingRule::OptionSpec> &RenamingRuleRemoveText::optionSpecs() const
{
    // By default every occurrence is removed, without regard to case, and the extension is left
    // out.
    static const QList<OptionSpec> specs = {
        {QStringLiteral("removeTextCurrentFilenameCheckBox"), OptionType::Flag, false},
        {QStringLiteral("removeTextRemovedText"), OptionType::AttributedText, QVariant::fromValue(AttributedString())},
        {QStringLiteral("removeTextOccurencesFirstRadio"), OptionType::Flag, QVariant()},
        {QStringLiteral("removeTextOccurencesLastRadio"), OptionType::Flag, QVariant()},
        {QStringLiteral("removeTextOccurencesAllRadio"), OptionType::Flag, true},
        {QStringLiteral("removeTextCaseSensitiveCheckBox"), OptionType::Flag, false},
        {QStringLiteral("removeTextIgnoreFileExtensionCheckBox"), OptionType::Flag, true},
    };
    return specs;
}

QString RenamingRuleRemoveText::applyRuleWithString(const QString &name, const File &file, const FileList &)
{
    // The whole-name flag is tested before anything else, so it empties the name whatever the text
    // and radios say.
    if (flagAt(CurrentFilenameCheckBox))
        return QStringLiteral("");
    const std::optional<Occurrences> which =
        chosenOccurrences(flagAt(OccurencesAllRadio), flagAt(OccurencesFirstRadio), flagAt(OccurencesLastRadio));
    // When none of the three radios is set, the name stays as it is.
    if (!which)
        return name;
    // An empty replacement deletes each chosen match. A search text that is empty after token
    // expansion leaves the name unchanged inside replaceOccurrences.
    return replaceOccurrences(name, parseAttrStringWithTokens(optionAt(RemovedText), file), QString(), *which,
                              flagAt(CaseSensitiveCheckBox));
}

bool RenamingRuleRemoveText::shouldIgnoreFileExtension() const
{
    return flagAt(IgnoreFileExtensionCheckBox);
}

} // namespace quillon
