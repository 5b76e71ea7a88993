#pragma once

#include "engine/RenamingRule.h"

#include <atomic>
#include <memory>

namespace quillon {

class Regex;

// Replaces every match of an ICU regular expression by a template ("$1"
// groups); tokens are expanded in the template, never in the pattern.
class RenamingRuleRegEx : public RenamingRule
{
public:
    enum Option : int {
        CustomReplaceText,
        CustomWithText,
        Description,
        CaseSensitiveCheckBox,
        IgnoreFileExtensionCheckBox,
    };

    RenamingRuleRegEx();
    ~RenamingRuleRegEx() override;

    QString className() const override { return QStringLiteral("RenamingRuleRegEx"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &file, const FileList &files) override;
    bool shouldIgnoreFileExtension() const override;
    void prepareForPass(const FileList &files) override;

    // "title\ndesc", the title bold 12 points with a thick single underline.
    static AttributedString createDescriptionStringWithTitle(const QString &title, const QString &desc);

private:
    // The compiled pattern for the current options, or null when it does not
    // compile; compiled again only when the pattern or the case option changes.
    Regex *compiledPattern();

    // A pattern that ran into its limits this many times in one pass leaves
    // the remaining names of the pass unchanged without matching, so that a
    // runaway pattern cannot hold the window for minutes.
    static constexpr int kLimitHitsPerPass = 3;

    std::unique_ptr<Regex> compiled_;
    std::atomic<int> limitHits_{0};
    QString compiledFor_;
    bool compiledCaseInsensitive_ = false;
    bool compileTried_ = false;
};

} // namespace quillon
