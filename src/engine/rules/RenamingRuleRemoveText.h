#pragma once

#include "engine/RenamingRule.h"

namespace quillon {

// Removes the first, the last or every occurrence of a text (which may hold
// tokens), or the whole name.
class RenamingRuleRemoveText : public RenamingRule
{
public:
    enum Option : int {
        CurrentFilenameCheckBox,
        RemovedText,
        OccurencesFirstRadio,
        OccurencesLastRadio,
        OccurencesAllRadio,
        CaseSensitiveCheckBox,
        IgnoreFileExtensionCheckBox,
    };

    RenamingRuleRemoveText();

    QString className() const override { return QStringLiteral("RenamingRuleRemoveText"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &file, const FileList &files) override;
    bool shouldIgnoreFileExtension() const override;
};

} // namespace quillon
