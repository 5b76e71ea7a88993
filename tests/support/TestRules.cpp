/*
 * Implements a test rule kind whose result comes from a stored callable, plus factories for a rule
 * that answers a fixed name and one that appends a suffix; by default both set the extension
 * aside.
 */
#include "support/TestRules.h"

namespace quillon::testing {

FunctionRule::FunctionRule(Function function, bool ignoreExtension)
    : function_(std::move(function)), ignoreExtension_(ignoreExtension)
{
    initOptions();
    setName(QStringLiteral("Test"));
}

const QList<RenamingRule::OptionSpec> &FunctionRule::optionSpecs() const
{
    // The specs are a function-local static built once and shared by every instance, so the
    // returned reference stays valid after the call.
    static const QList<OptionSpec> specs = {
        {QStringLiteral("testText"), OptionType::Text, QStringLiteral("")},
        {QStringLiteral("testFlag"), OptionType::Flag, false},
        {QStringLiteral("no_observe_state"), OptionType::Integer, 0},
    };
    return specs;
}

QString FunctionRule::applyRuleWithString(const QString &name, const File &file, const FileList &files)
{
    return function_(name, file, files);
}

std::shared_ptr<FunctionRule> constantRule(const QString &result, bool ignoreExtension)
{
    return std::make_shared<FunctionRule>([result](const QString &, const File &, const FileList &) { return result; },
                                          ignoreExtension);
}

std::shared_ptr<FunctionRule> suffixRule(const QString &suffix, bool ignoreExtension)
{
    return std::make_shared<FunctionRule>(
        [suffix](const QString &name, const File &, const FileList &) { return name + suffix; }, ignoreExtension);
}

} // namespace quillon::testing
