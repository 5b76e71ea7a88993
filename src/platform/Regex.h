#pragma once

#include <QString>
#include <QList>

#include <memory>
#include <optional>

namespace quillon {

// A compiled ICU regular expression (ICU syntax) whose matching is bounded in
// time and backtracking memory. Thread-safe: the compiled pattern is shared,
// and each thread matches with a matcher of its own, kept for the next call.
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
    // failure: a template error, a time-out, the stack limit. `hitLimit`, when
    // given, tells whether matching stopped at the time or stack limit.
    std::optional<QString> replaceAll(const QString &input, const QString &replacementTemplate,
                                      bool *hitLimit = nullptr) const;

    // The groups of the first match (index 0 = the whole match; a group that
    // took no part is absent), or absent when there is no match or matching
    // fails.
    using Groups = QList<std::optional<QString>>;
    std::optional<Groups> firstMatch(const QString &input, bool *hitLimit = nullptr) const;

private:
    struct Impl;
    explicit Regex(std::shared_ptr<const Impl> impl);
    std::shared_ptr<const Impl> d;
};

} // namespace quillon
