/*
 * Checks that the fake clock carries milliseconds across a second boundary both ways: 100 s 999500
 * µs plus 1 ms becomes 101 s 500 µs.
 */
#include "fakes/CFakeTimeOfDayClock.h"

#include <gtest/gtest.h>

namespace
{

TEST(FakeTimeOfDayClockTest, AdvanceCarriesIntoSecondsBothWays)
{
    CFakeTimeOfDayClock Clock;
    Clock.Time = TimeOfDay_t{100, 999500};
    Clock.AdvanceMs(1);
    EXPECT_EQ(101, Clock.Now().Seconds);
    EXPECT_EQ(500, Clock.Now().Microseconds);
    Clock.AdvanceMs(-2);
    EXPECT_EQ(100, Clock.Now().Seconds);
    EXPECT_EQ(998500, Clock.Now().Microseconds);
}

} // namespace
