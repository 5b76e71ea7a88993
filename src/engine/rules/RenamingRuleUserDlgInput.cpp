/*
 * Registers the user-dialog-input rule with three options: an empty title, the edit-mode flag set,
 * and the value "test". Applying the rule returns the name exactly as given.
 */
#include "engine/rules/RenamingRuleUserDlgInput.h"

namespace quillon {

RenamingRuleUserDlgInput::RenamingRuleUserDlgInput()
{
    initOptions();
    setName(QStringLiteral("User Dialog Input"));
}

const QList<RenamingRule::OptionSpec> &RenamingRuleUserDlgInput::optionSpecs() const
{
    static const QList<OptionSpec> specs = {
        {QStringLiteral("userDlgInputTitle"), OptionType::Text, QStringLiteral("")},
        {QStringLiteral("userDlgInputEditModeCheckBox"), OptionType::Flag, true},
        {QStringLiteral("userDlgInputEditModeValue"), OptionType::Text, QStringLiteral("test")},
    };
    return specs;
}

QString RenamingRuleUserDlgInput::applyRuleWithString(const QString &name, const File &, const FileList &)
{
    // The file, the list and all three options are ignored here.
    return name;
}

} // namespace quillon
