#pragma once

#include "engine/RenamingRule.h"

namespace quillon {

// Replaces the first, the last or every occurrence of a search text by a new
// text; both may hold tokens.
class RenamingRuleReplaceText : public RenamingRule
{
public:
    enum Option : int {
        ReplacedText,
        NewText,
        OccurencesFirstRadio,
        OccurencesLastRadio,
        OccurencesAllRadio,
        CaseSensitiveCheckBox,
        IgnoreFileExtensionCheckBox,
    };

    RenamingRuleReplaceText();

    QString className() const override { return QStringLiteral("RenamingRuleReplaceText"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &file, const FileList &files) override;
    bool shouldIgnoreFileExtension() const override;
};

} // namespace quillon
