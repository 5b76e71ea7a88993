#include "platform/Regex.h"

#include "platform/IcuString.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <atomic>

namespace quillon {

namespace {

using icu_string::copy;
using icu_string::toQString;

std::atomic<quint64> nextPatternId{1};

} // namespace

// What a compiled expression shares between threads: ICU patterns are
// immutable, and matchers made from one may run on several threads at once.
struct Regex::Impl
{
    quint64 id = 0;
    std::shared_ptr<const icu::RegexPattern> pattern;
};

namespace {

// One thread's matcher for one pattern. It keeps a reference to its input,
// so the input is declared before the matcher and outlives it; the shared
// pattern is held too, so that the matcher never outlives it.
struct ThreadMatcher
{
    quint64 id = 0;
    std::shared_ptr<const icu::RegexPattern> pattern;
    icu::UnicodeString input;
    std::unique_ptr<icu::RegexMatcher> matcher;
};

// The matchers a thread used last, most recent first. Expressions that are
// gone leave their matchers here until newer ones push them out.
constexpr size_t kMatchersPerThread = 8;

icu::RegexMatcher *matcherFor(quint64 id, const std::shared_ptr<const icu::RegexPattern> &pattern, QStringView text)
{
    thread_local std::array<std::unique_ptr<ThreadMatcher>, kMatchersPerThread> recent;
    auto found = std::find_if(recent.begin(), recent.end(), [id](const auto &m) { return m && m->id == id; });
    if (found == recent.end()) {
        auto made = std::make_unique<ThreadMatcher>();
        made->id = id;
        made->pattern = pattern;
        UErrorCode status = U_ZERO_ERROR;
        made->matcher.reset(pattern->matcher(made->input, status));
        if (U_FAILURE(status) || !made->matcher)
            return nullptr;
        made->matcher->setTimeLimit(Regex::kTimeLimit, status);
        made->matcher->setStackLimit(Regex::kStackLimit, status);
        if (U_FAILURE(status))
            return nullptr;
        found = recent.end() - 1;
        *found = std::move(made);
    }
    std::rotate(recent.begin(), found, found + 1);
    ThreadMatcher &m = *recent.front();
    // Resetting keeps the time and stack limits. The text outlives the call.
    m.input.setTo(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    m.matcher->reset(m.input);
    return m.matcher.get();
}

// Lets go of the caller's text.
void release(icu::RegexMatcher *matcher)
{
    static const icu::UnicodeString empty;
    matcher->reset(empty);
}

bool isLimitStatus(UErrorCode status)
{
    return status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW;
}

} // namespace

Regex::Regex(std::shared_ptr<const Impl> impl) : d(std::move(impl)) {}

Regex::~Regex() = default;

std::unique_ptr<Regex> Regex::compile(const QString &pattern, bool caseInsensitive)
{
    auto impl = std::make_shared<Impl>();
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    impl->pattern.reset(
        icu::RegexPattern::compile(copy(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
    if (U_FAILURE(status) || !impl->pattern)
        return nullptr;
    impl->id = nextPatternId.fetch_add(1, std::memory_order_relaxed);
    // A pattern whose matcher cannot be made is refused here, not at each call.
    std::unique_ptr<icu::RegexMatcher> probe(impl->pattern->matcher(status));
    if (U_FAILURE(status) || !probe)
        return nullptr;
    return std::unique_ptr<Regex>(new Regex(std::move(impl)));
}

std::optional<QString> Regex::replaceAll(const QString &input, const QString &replacementTemplate,
                                         bool *hitLimit) const
{
    if (hitLimit)
        *hitLimit = false;
    icu::RegexMatcher *matcher = matcherFor(d->id, d->pattern, input);
    if (!matcher)
        return std::nullopt;
    // Our own loop: RegexMatcher::replaceAll drops the status of its finds,
    // so a time-out there would give a name replaced only up to that point.
    const icu::UnicodeString replacement = icu_string::alias(replacementTemplate);
    icu::UnicodeString out;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher->find(status) && U_SUCCESS(status)) {
        matcher->appendReplacement(out, replacement, status);
        if (U_FAILURE(status))
            break;
    }
    if (U_SUCCESS(status))
        matcher->appendTail(out);
    release(matcher);
    if (hitLimit)
        *hitLimit = isLimitStatus(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return toQString(out);
}

std::optional<Regex::Groups> Regex::firstMatch(const QString &input, bool *hitLimit) const
{
    if (hitLimit)
        *hitLimit = false;
    icu::RegexMatcher *matcher = matcherFor(d->id, d->pattern, input);
    if (!matcher)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::optional<Groups> groups;
    if (matcher->find(0, status) && U_SUCCESS(status)) {
        Groups list;
        const int32_t count = matcher->groupCount();
        for (int32_t g = 0; g <= count && U_SUCCESS(status); ++g) {
            if (matcher->start(g, status) < 0)
                list.append(std::nullopt);
            else
                list.append(toQString(matcher->group(g, status)));
        }
        if (U_SUCCESS(status))
            groups = std::move(list);
    }
    release(matcher);
    if (hitLimit)
        *hitLimit = isLimitStatus(status);
    return groups;
}

} // namespace quillon
