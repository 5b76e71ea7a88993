/*
 * Replaces each match of a user pattern in a name by a template whose tokens are expanded for each
 * file. The compiled pattern is cached and keyed on the pattern text and the case option, so it is
 * rebuilt only when one of them changes. A relaxed atomic counter counts how often matching ran
 * into its limits. prepareForPass clears that counter and compiles before a pass, so
 * applyRuleWithString finds the cache ready.
 */
#include "engine/rules/RenamingRuleRegEx.h"

#include "platform/Regex.h"

#include <QFont>

namespace quillon {

RenamingRuleRegEx::RenamingRuleRegEx()
{
    initOptions();
    setName(QStringLiteral("RegEx"));
}

RenamingRuleRegEx::~RenamingRuleRegEx() = default;

const QList<RenamingRule::OptionSpec> &RenamingRuleRegEx::optionSpecs() const
{
    // Each entry sits at the position of its Option value, so optionAt(CaseSensitiveCheckBox)
    // reads the fourth entry; by default matching is case sensitive and the extension is left out.
    static const QList<OptionSpec> specs = {
        {QStringLiteral("regExCustomReplaceText"), OptionType::AttributedText, QVariant::fromValue(AttributedString())},
        {QStringLiteral("regExCustomWithText"), OptionType::AttributedText, QVariant::fromValue(AttributedString())},
        {QStringLiteral("regExDescription"), OptionType::AttributedText,
         QVariant::fromValue(createDescriptionStringWithTitle(QStringLiteral("My RegEx - by: Me"),
                                                              QStringLiteral("My RegEx description")))},
        {QStringLiteral("regExCaseSensitiveCheckBox"), OptionType::Flag, true},
        {QStringLiteral("regExIgnoreFileExtensionCheckBox"), OptionType::Flag, true},
    };
    return specs;
}

AttributedString RenamingRuleRegEx::createDescriptionStringWithTitle(const QString &title, const QString &desc)
{
    QFont font;
    font.setPointSize(12);
    font.setBold(true);
    AttributedString text(title, {{AttributedString::kFontAttributeName, font},
                                  {AttributedString::kUnderlineStyleAttributeName, AttributedString::kUnderlineThick}});
    text.append(QStringLiteral("\n") + desc);
    return text;
}

Regex *RenamingRuleRegEx::compiledPattern()
{
    const QString pattern = textAt(CustomReplaceText);
    // The option stores case sensitivity, while the cache and Regex::compile take the inverse, so
    // a ticked box gives false here.
    const bool caseInsensitive = !flagAt(CaseSensitiveCheckBox);
    // A pattern that fails to compile is cached as null with compileTried_ set, so a bad pattern
    // is compiled once per change and not once per name.
    if (!compileTried_ || pattern != compiledFor_ || caseInsensitive != compiledCaseInsensitive_) {
        // An empty pattern gives null without calling the compiler, so every name passes through
        // unchanged.
        compiled_ = pattern.isEmpty() ? nullptr : Regex::compile(pattern, caseInsensitive);
        compiledFor_ = pattern;
        compiledCaseInsensitive_ = caseInsensitive;
        compileTried_ = true;
        // A new pattern or case setting starts with no limit hits, even in the middle of a pass.
        limitHits_.store(0, std::memory_order_relaxed);
    }
    return compiled_.get();
}

void RenamingRuleRegEx::prepareForPass(const FileList &)
{
    // The count is cleared for each pass even when the pattern is unchanged, so the names of the
    // previous pass do not count against this one.
    limitHits_.store(0, std::memory_order_relaxed);
    compiledPattern();
}

QString RenamingRuleRegEx::applyRuleWithString(const QString &name, const File &file, const FileList &)
{
    // An empty or absent pattern, one that does not compile, a template error
    // and a time-out all leave the name as it is.
    // In a pass the pattern was compiled for the current options before the
    // first item, so the threads of the pass only read what is kept here.
    const Regex *regex = compiledPattern();
    // After three limit hits every later name returns at once. The count is relaxed and checked
    // before matching, so items running at the same time can each pass the check and add a hit or
    // two beyond the limit.
    if (!regex || limitHits_.load(std::memory_order_relaxed) >= kLimitHitsPerPass)
        return name;
    bool hitLimit = false;
    std::optional<QString> replaced =
        regex->replaceAll(name, parseAttrStringWithTokens(optionAt(CustomWithText), file), &hitLimit);
    if (hitLimit)
        limitHits_.fetch_add(1, std::memory_order_relaxed);
    // A null result, from a template error or a time-out, leaves the name as it was given.
    return replaced.value_or(name);
}

bool RenamingRuleRegEx::shouldIgnoreFileExtension() const
{
    return flagAt(IgnoreFileExtensionCheckBox);
}

} // namespace quillon
