#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace quillon::testing {

// Fails a test whose guarded scope hangs. When the scope has not ended within
// the limit, the guard names the test and its own place on stderr and ends the
// test binary with a failing exit code: a hung body cannot be unwound, and the
// next tests would run beside it. A scope that ends in time costs one thread
// start and join. The limit is never below 30 s, so a loaded machine or a
// sanitizer build is not taken for a hang.
class HangGuard
{
public:
    static constexpr std::chrono::seconds kLeastLimit{30};

    // The file and line default to the guard's own place (clang 14 has no
    // std::source_location).
    explicit HangGuard(std::chrono::milliseconds limit = kLeastLimit, const char *file = __builtin_FILE(),
                       int line = __builtin_LINE());
    ~HangGuard();
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

    // Acts as though the limit had passed now; for the guard's own test.
    void expireForTesting();

private:
    [[noreturn]] void reportAndExit() const;

    std::chrono::milliseconds limit_;
    std::string test_;
    std::string where_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    bool expired_ = false;
    std::thread watchdog_;
};

} // namespace quillon::testing
