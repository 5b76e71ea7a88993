#pragma once

#include "engine/RenamingRule.h"

namespace quillon {

// Turns word separators into spaces, collapses runs of spaces, splits
// camel-case words and trims, each step switched by its own flag.
class RenamingRuleFixSpaces : public RenamingRule
{
public:
    enum Option {
        ReplaceUnderscore,
        ReplaceDash,
        ReplaceComma,
        ReplaceDot,
        ReplaceUrlEncoding,
        RemoveExtraSpaces,
        AddSpaceInFrontOfCapitals,
        RemoveLeadingOrTrailingSpaces,
        IgnoreFileExtension,
    };

    RenamingRuleFixSpaces();

    QString className() const override { return QStringLiteral("RenamingRuleFixSpaces"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &file, const FileList &files) override;
    bool shouldIgnoreFileExtension() const override { return flagAt(IgnoreFileExtension); }
};

} // namespace quillon
