/*
 * Each guard starts a watchdog thread that waits on a condition variable for the guarded scope to
 * end. The destructor sets finished_, wakes the watchdog and joins it. If the wait times out
 * first, or expireForTesting has set expired_, the watchdog reports the test and the guard's place
 * and ends the process.
 */
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace quillon::testing {

namespace {

std::string currentTestName()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return "(outside a test)";
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    if (info->value_param())
        name += std::string(" [") + info->value_param() + "]";
    return name;
}

} // namespace

// A limit below kLeastLimit is raised to it, e.g. 5 s becomes 30 s; the test name is captured now,
// on the thread that builds the guard.
HangGuard::HangGuard(std::chrono::milliseconds limit, const char *file, int line)
    : limit_(std::max<std::chrono::milliseconds>(limit, kLeastLimit))
    , test_(currentTestName())
    , where_(std::string(file) + ":" + std::to_string(line))
{
    watchdog_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        // wait_for with a predicate returns false on timeout; a wake caused by expired_ returns
        // true, so "&& !expired_" makes that case fail as well, and the predicate absorbs spurious
        // wakes.
        const bool ended = wake_.wait_for(lock, limit_, [this] { return finished_ || expired_; }) && !expired_;
        if (!ended)
            reportAndExit();
    });
}

HangGuard::~HangGuard()
{
    {
        std::lock_guard lock(mutex_);
        // finished_ is set under the mutex before notifying, so the watchdog cannot miss it
        // between checking the predicate and starting to wait.
        finished_ = true;
    }
    wake_.notify_one();
    watchdog_.join();
}

void HangGuard::expireForTesting()
{
    {
        std::lock_guard lock(mutex_);
        expired_ = true;
    }
    wake_.notify_one();
}

void HangGuard::reportAndExit() const
{
    std::fflush(stdout);
    // stdout is flushed first so the report comes after earlier output; the limit is shown in
    // whole seconds.
    std::fprintf(stderr, "%s: Failure\nHang guard: %s did not finish within %lld s; ending the test binary.\n",
                 where_.c_str(), test_.c_str(), static_cast<long long>(limit_.count() / 1000));
    std::fflush(stderr);
    // _Exit skips destructors and atexit handlers, since the hung test thread cannot be unwound.
    std::_Exit(EXIT_FAILURE);
}

} // namespace quillon::testing
