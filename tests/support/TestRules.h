#pragma once

#include "engine/RenamingRule.h"

#include <functional>

namespace quillon::testing {

// A rule kind for tests: answers what its function makes of the name, and
// sets the extension aside when asked. Options: "testText" (text),
// "testFlag" (flag) and "no_observe_state" (run-time state).
class FunctionRule : public RenamingRule
{
public:
    using Function = std::function<QString(const QString &name, const File &file, const FileList &files)>;

    explicit FunctionRule(Function function, bool ignoreExtension = true);

    QString className() const override { return QStringLiteral("RenamingRuleTestFunction"); }
    const QList<OptionSpec> &optionSpecs() const override;
    QString applyRuleWithString(const QString &name, const File &file, const FileList &files) override;
    bool shouldIgnoreFileExtension() const override { return ignoreExtension_; }
    void prepareForPass(const FileList &) override { ++passes; }

    int passes = 0;

private:
    Function function_;
    bool ignoreExtension_;
};

// Rule that gives a fixed name.
std::shared_ptr<FunctionRule> constantRule(const QString &result, bool ignoreExtension = true);
// Rule that appends a suffix.
std::shared_ptr<FunctionRule> suffixRule(const QString &suffix, bool ignoreExtension = true);

// Counts didChangeRuleSettings.
class CountingDelegate : public RenamingRuleDelegate
{
public:
    void didChangeRuleSettings() override { ++changes; }
    int changes = 0;
};

} // namespace quillon::testing
