#pragma once

#include <QString>
#include <QList>

#include <memory>
#include <optional>

namespace quillon {

// A compiled ICU regular expression (ICU syntax) whose matching is bounded in
// time and backtracking memory. Not thread-safe: one matcher is reused for
// every call.
class Regex
{
public:
    // Matching time allowed per call, in ICU's time-limit units (blocks of
    // match-engine steps; 200 is some tens of milliseconds), and bytes of
    // backtracking stack.
    static constexpr int kTimeLimit = 200;
    static constexpr int kStackLimit = 2 * 1024 * 1024;

    // Null when the pattern does not compile.
    static std::unique_ptr<Regex> compile(const QString &pattern, bool caseInsensitive);
    ~Regex();

    // Every match, left to right without overlap, replaced by the template
    // ("$n" for a group, "\" makes the next character literal). Absent on any
    // failure: a template error, a time-out, the stack limit.
    std::optional<QString> replaceAll(const QString &input, const QString &replacementTemplate);

    // The groups of the first match (index 0 = the whole match; a group that
    // took no part is absent), or absent when there is no match or matching
    // fails.
    using Groups = QList<std::optional<QString>>;
    std::optional<Groups> firstMatch(const QString &input);

    // Whether the last call stopped at the time or stack limit.
    bool lastCallHitLimit() const;

private:
    struct Impl;
    explicit Regex(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace quillon
