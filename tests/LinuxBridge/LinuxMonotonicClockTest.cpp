/*
 * Checks that each CLinuxMonotonicClock counts milliseconds from its own first GetTimeMs call. The
 * 2000 ms bound allows for a slow scheduler.
 */
#include "LinuxMonotonicClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(LinuxMonotonicClockTest, CountsMillisecondsFromTheFirstCall)
{
    CLinuxMonotonicClock Clock;
    EXPECT_LT(Clock.GetTimeMs(), 5u);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const uint32_t Later = Clock.GetTimeMs();
    EXPECT_GE(Later, 60u);
    EXPECT_LT(Later, 2000u);

    // Each clock starts on its own first call.
    CLinuxMonotonicClock Other;
    EXPECT_LT(Other.GetTimeMs(), 5u);
}
