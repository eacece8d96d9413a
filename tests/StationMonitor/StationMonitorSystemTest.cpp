#include "StationMonitor.h"

#include <gtest/gtest.h>

namespace
{

// Loopback never appears in the ARP table: the real ping runs, returns within
// its one second, and nothing is found.
TEST(StationMonitorSystemTest, LoopbackHasNoStationMac)
{
    CStationMonitor Monitor("");
    EXPECT_EQ(Monitor.GetStationMac(0x7F000001), "");
}

} // namespace
