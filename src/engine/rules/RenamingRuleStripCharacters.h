#pragma once

#include "engine/RenamingRule.h"

namespace quillon {

// Removes the characters of a set (fixed classes plus a custom list) at the
// beginning, at the end, or everywhere.
class RenamingRuleStripCharacters : public RenamingRule
{
public:
    enum Option {
        OccurencesBeginningRadio,
        OccurencesEndRadio,
        OccurencesEverywhereRadio,
        Letters,
        Digits,
        Special,
        Brackets,
        Custom,
        CustomText,
        CaseSensitive,
        IgnoreFileExtension,
    };

    RenamingRuleStripCharacters();

    QString className() const override { return QStringLiteral("RenamingRuleStripCharacters"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &file, const FileList &files) override;
    bool shouldIgnoreFileExtension() const override { return flagAt(IgnoreFileExtension); }
};

} // namespace quillon
