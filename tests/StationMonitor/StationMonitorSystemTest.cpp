#include "LinuxBridgePlatform.h"
#include "fakes/CFakeMonotonicClock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{

// Loopback never appears in the ARP table: the real ping starts, and the
// lookup comes back without waiting for it, with nothing found.
TEST(StationMonitorSystemTest, LoopbackHasNoStationMacAndTheLookupDoesNotWaitForThePing)
{
    CFakeMonotonicClock Clock;
    const auto pMonitor = MakeLinuxStationMonitor("", &Clock, 0);
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_EQ(pMonitor->GetStationMac(0x7F000001), "");
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(500));
}

} // namespace
