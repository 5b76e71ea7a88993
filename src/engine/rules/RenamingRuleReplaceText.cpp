/*
 * Replaces occurrences of a search text with a new text, after expanding tokens in both for each
 * file. The occurrence radios and the case flag decide which matches are replaced and how they are
 * found.
 */
#include "engine/rules/RenamingRuleReplaceText.h"

#include "engine/rules/TextOccurrences.h"

namespace quillon {

RenamingRuleReplaceText::RenamingRuleReplaceText()
{
    initOptions();
    setName(QStringLiteral("Replace Text"));
}

const QList<RenamingRule::OptionSpec> &RenamingRuleReplaceText::optionSpecs() const
{
    // By default every occurrence is replaced, without regard to case, and the extension is left
    // out.
    static const QList<OptionSpec> specs = {
        {QStringLiteral("replaceTextReplacedText"), OptionType::AttributedText, QVariant::fromValue(AttributedString())},
        {QStringLiteral("replaceTextNewText"), OptionType::AttributedText, QVariant::fromValue(AttributedString())},
        {QStringLiteral("replaceTextOccurencesFirstRadio"), OptionType::Flag, QVariant()},
        {QStringLiteral("replaceTextOccurencesLastRadio"), OptionType::Flag, QVariant()},
        {QStringLiteral("replaceTextOccurencesAllRadio"), OptionType::Flag, true},
        {QStringLiteral("replaceTextCaseSensitiveCheckBox"), OptionType::Flag, false},
        {QStringLiteral("replaceTextIgnoreFileExtensionCheckBox"), OptionType::Flag, true},
    };
    return specs;
}

QString RenamingRuleReplaceText::applyRuleWithString(const QString &name, const File &file, const FileList &)
{
    // When no radio is set, the rule returns the name before it expands any token.
    const std::optional<Occurrences> which =
        chosenOccurrences(flagAt(OccurencesAllRadio), flagAt(OccurencesFirstRadio), flagAt(OccurencesLastRadio));
    if (!which)
        return name;
    const QString needle = parseAttrStringWithTokens(optionAt(ReplacedText), file);
    // An empty search text, for example one whose tokens expand to nothing, returns early so the
    // new text is never expanded.
    if (needle.isEmpty())
        return name;
    // The new text is inserted literally, so a "$" in it is not read as a group.
    return replaceOccurrences(name, needle, parseAttrStringWithTokens(optionAt(NewText), file), *which,
                              flagAt(CaseSensitiveCheckBox));
}

bool RenamingRuleReplaceText::shouldIgnoreFileExtension() const
{
    return flagAt(IgnoreFileExtensionCheckBox);
}

} // namespace quillon
