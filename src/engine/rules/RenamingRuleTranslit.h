#pragma once

#include "engine/RenamingRule.h"

namespace quillon {

// Transliterates the name from any script to Latin (optionally without
// combining marks), or from Latin to one of eight scripts.
class RenamingRuleTranslit : public RenamingRule
{
public:
    enum Option {
        Language,
        DirectionXToEnglishRadio,
        DirectionEnglishToXRadio,
        StripAccentsAndDiacritics,
        IgnoreFileExtension,
    };

    RenamingRuleTranslit();

    QString className() const override { return QStringLiteral("RenamingRuleTranslit"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &file, const FileList &files) override;
    bool shouldIgnoreFileExtension() const override { return flagAt(IgnoreFileExtension); }

    QString translitToEnglish(const QString &text) const;
    static QString translitFromEnglish(const QString &text, const QString &transformId);
    // The transform for a language name of the editor; Han to Latin for any other name.
    static QString transformForLanguage(const QString &language);
};

} // namespace quillon
