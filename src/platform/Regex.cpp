#include "platform/Regex.h"

#include "platform/IcuString.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace quillon {

namespace {

using icu_string::copy;
using icu_string::toQString;

} // namespace

struct Regex::Impl
{
    std::unique_ptr<icu::RegexPattern> pattern;
    // The matcher keeps a reference to its input: the input is declared
    // before the matcher so that it outlives it.
    icu::UnicodeString input;
    std::unique_ptr<icu::RegexMatcher> matcher;
    bool hitLimit = false;

    void noteStatus(UErrorCode status)
    {
        hitLimit = status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW;
    }

    // Resetting keeps the time and stack limits.
    void resetTo(const QString &text)
    {
        input = copy(text);
        matcher->reset(input);
    }
};

Regex::Regex(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Regex::~Regex() = default;

std::unique_ptr<Regex> Regex::compile(const QString &pattern, bool caseInsensitive)
{
    auto impl = std::make_unique<Impl>();
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    impl->pattern.reset(
        icu::RegexPattern::compile(copy(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
    if (U_FAILURE(status) || !impl->pattern)
        return nullptr;
    impl->matcher.reset(impl->pattern->matcher(impl->input, status));
    if (U_FAILURE(status) || !impl->matcher)
        return nullptr;
    impl->matcher->setTimeLimit(kTimeLimit, status);
    impl->matcher->setStackLimit(kStackLimit, status);
    if (U_FAILURE(status))
        return nullptr;
    return std::unique_ptr<Regex>(new Regex(std::move(impl)));
}

std::optional<QString> Regex::replaceAll(const QString &input, const QString &replacementTemplate)
{
    // Our own loop: RegexMatcher::replaceAll drops the status of its finds,
    // so a time-out there would give a name replaced only up to that point.
    d->resetTo(input);
    const icu::UnicodeString replacement = copy(replacementTemplate);
    icu::UnicodeString out;
    UErrorCode status = U_ZERO_ERROR;
    while (d->matcher->find(status) && U_SUCCESS(status)) {
        d->matcher->appendReplacement(out, replacement, status);
        if (U_FAILURE(status))
            break;
    }
    if (U_SUCCESS(status))
        d->matcher->appendTail(out);
    d->noteStatus(status);
    d->resetTo(QString());
    if (U_FAILURE(status))
        return std::nullopt;
    return toQString(out);
}

bool Regex::lastCallHitLimit() const
{
    return d->hitLimit;
}

std::optional<Regex::Groups> Regex::firstMatch(const QString &input)
{
    d->resetTo(input);
    UErrorCode status = U_ZERO_ERROR;
    std::optional<Groups> groups;
    if (d->matcher->find(0, status) && U_SUCCESS(status)) {
        Groups list;
        const int32_t count = d->matcher->groupCount();
        for (int32_t g = 0; g <= count && U_SUCCESS(status); ++g) {
            if (d->matcher->start(g, status) < 0)
                list.append(std::nullopt);
            else
                list.append(toQString(d->matcher->group(g, status)));
        }
        if (U_SUCCESS(status))
            groups = std::move(list);
    }
    d->noteStatus(status);
    d->resetTo(QString());
    return groups;
}

} // namespace quillon
