#pragma once

#include "engine/RenamingRule.h"

namespace quillon {

// Converts the letter case of the name in one of five styles, then restores
// the case of a list of protected words.
class RenamingRuleConvertCase : public RenamingRule
{
public:
    enum Option {
        ChangeCase,
        CamelCaseRadio,
        UppercaseRadio,
        LowercaseRadio,
        MixedCaseRadio,
        CapitalizeOnlyFirstLetterRadio,
        PreserveCases,
        PreserveWordsTokens,
        IgnoreFileExtension,
    };

    RenamingRuleConvertCase();

    QString className() const override { return QStringLiteral("RenamingRuleConvertCase"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &file, const FileList &files) override;
    bool shouldIgnoreFileExtension() const override { return flagAt(IgnoreFileExtension); }

    // Every space-separated word with its first code unit capitalized.
    static QString capitalizeFirstLetterOfString(const QString &text);
    // Runs of plain words joined into one lower camel-case word.
    static QString geekString(const QString &text);
    // Non-empty and made of ASCII letters and digits only.
    static bool isStringAlphaNumeric(QStringView text);
    // Every occurrence of each word (any letter case), in list order, set back
    // to the word as listed.
    static QString restoreProtectedWords(const QString &text, const QStringList &words);
};

} // namespace quillon
