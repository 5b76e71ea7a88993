#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using quillon::testing::HangGuard;

namespace {

// A body still running when its guard expires ends the binary with a failure
// that names the test; the guard's expiry is forced, so no clock is raced.
TEST(HangGuardDeathTest, AHungBodyEndsTheBinaryNamingTheTest)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HangGuard guard;
            guard.expireForTesting();
            std::this_thread::sleep_for(2 * HangGuard::kLeastLimit);   // stands for the hang
            std::exit(0);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "HangGuardTest\\.cpp:[0-9]+: Failure\nHang guard: HangGuardDeathTest\\.AHungBodyEndsTheBinaryNamingTheTest did not finish within 30 s");
}

} // namespace
