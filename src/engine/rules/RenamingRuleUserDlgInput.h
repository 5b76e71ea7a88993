/*
 * Declares a rule that holds dialog settings without altering names.
 */
#pragma once

#include "engine/RenamingRule.h"

namespace quillon {

// Keeps three stored settings and leaves every name unchanged.
class RenamingRuleUserDlgInput : public RenamingRule
{
public:
    // The values are indexes into the three optionSpecs entries, in the same order.
    enum Option { Title, EditModeCheckBox, EditModeValue };

    RenamingRuleUserDlgInput();

    QString className() const override { return QStringLiteral("RenamingRuleUserDlgInput"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &file, const FileList &files) override;
    // The answer is true whatever the options say, since no option controls it.
    bool shouldIgnoreFileExtension() const override { return true; }
};

} // namespace quillon
