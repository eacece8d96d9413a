/*
 * Tests CStationMonitor::GetStationMac. The address is written in dotted form with the first octet
 * first and looked up in the ARP table file. A MAC found there is cached for that address. On a
 * miss the monitor starts a background ping through the shell and returns empty text. The fixture
 * owns a scratch directory, a fake clock whose Now the tests set, and a fake shell whose Events
 * record each command. The ping timing cases show two rules: a missed address is pinged again only
 * after c_PingRetryMs, and any ping waits c_PingIntervalMs after the previous one, even across
 * clock wraparound.
 */
#include "fakes/CFakeMonotonicClock.h"
#include "fakes/CFakeShell.h"
#include "support/ScratchDirectory.h"
#include "StationMonitor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

const uint32_t c_Radar = 0xC6336407; // 198.51.100.7
// The trailing & makes the shell run the ping in the background, so the lookup does not wait for
// its reply.
const std::string c_RadarPing = "ping -c 1 -w 1 198.51.100.7 > /dev/null &";

std::string Table(const std::string& Address, const std::string& Mac)
{
    return "IP address       HW type     Flags       HW address            Mask     Device\n" + Address +
           "     0x1         0x2         " + Mac + "     *        wlan0\n";
}

class StationMacTest : public ::testing::Test
{
protected:
    StationMacTest()
    {
        auto pShell = std::make_unique<CFakeShell>();
        // A raw pointer to the fake shell is kept before ownership moves into the monitor.
        m_pShell = pShell.get();
        m_Monitor = std::make_unique<CStationMonitor>("", m_ArpPath, std::move(pShell), &m_Clock, 0);
    }

    void WriteArp(const std::string& Content) { m_Dir.Write("arp", Content); }
    void RemoveArp() { std::filesystem::remove(m_ArpPath); }

    CScratchDirectory m_Dir;
    // m_ArpPath depends on m_Dir being built first, which holds because m_Dir is declared earlier.
    const std::string m_ArpPath = m_Dir / "arp";
    CFakeShell* m_pShell = nullptr;
    CFakeMonotonicClock m_Clock;
    // m_Monitor is declared last, so it is destroyed before the clock it points to.
    std::unique_ptr<CStationMonitor> m_Monitor;
};

TEST_F(StationMacTest, AddressInArpTableIsFoundWithoutPingAndCached)
{
    WriteArp(Table("198.51.100.7", "02:1a:2b:3c:4d:5e"));
    EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "02:1a:2b:3c:4d:5e");

    // Neither the table (gone, then changed) nor a ping is consulted again.
    RemoveArp();
    // The cached MAC is returned even after the table is removed and later changed, with no ping
    // started.
    EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "02:1a:2b:3c:4d:5e");
    WriteArp(Table("198.51.100.7", "02:99:99:99:99:99"));
    EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "02:1a:2b:3c:4d:5e");
    EXPECT_TRUE(m_pShell->Events.empty());
}

TEST_F(StationMacTest, ArpMissStartsAPingWithoutWaitingAndALaterCallFindsTheAddress)
{
    WriteArp(Table("198.51.100.8", "02:00:00:00:00:08"));
    // The entry is written when the ping command is issued, so only a later lookup can find it.
    m_pShell->OnCommand = [this](const std::string&)
    {
        // The ping has only been started when the command returns.
        WriteArp(Table("198.51.100.7", "02:00:00:00:00:07"));
        return std::string();
    };

    // The first call read the table before pinging, so it still misses.
    EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "");
    EXPECT_EQ(m_pShell->Events, std::vector<std::string>{c_RadarPing});

    EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "02:00:00:00:00:07");
    RemoveArp();
    // The second call cached the MAC, so removing the table changes nothing.
    EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "02:00:00:00:00:07");
    EXPECT_EQ(m_pShell->Events.size(), 1u);
}

TEST_F(StationMacTest, MissedAddressesArePingedAgainOnlyAfterAWhileAndNeverInAQuickRun)
{
    const uint32_t Retry = CStationMonitor::c_PingRetryMs;
    const uint32_t Interval = CStationMonitor::c_PingIntervalMs;
    const uint32_t c_Other = 0xC6336408;
    const std::string c_OtherPing = "ping -c 1 -w 1 198.51.100.8 > /dev/null &";
    // Start is the clock value at the first lookup, and Pings lists the commands expected after
    // that first ping.
    const struct
    {
        const char* Name;
        uint32_t Start;
        // (time after Start, address) of each lookup after a first one of
        // c_Radar at Start.
        std::vector<std::pair<uint32_t, uint32_t>> Lookups;
        std::vector<std::string> Pings; // after the first
    } Cases[] = {
        {"same address, soon", 0, {{1, c_Radar}, {Interval, c_Radar}, {Retry - 1, c_Radar}}, {}},
        {"same address, later", 0, {{Retry, c_Radar}, {Retry + 1, c_Radar}}, {c_RadarPing}},
        {"other address, too soon", 0, {{Interval - 1, c_Other}}, {}},
        {"other address, next second",
         0,
         {{Interval - 1, c_Other}, {Interval, c_Other}, {Interval + 1, c_Other}},
         {c_OtherPing}},
        {"clock wrapping",
         0xFFFFFF00u,
         {{Retry - 1, c_Radar}, {Retry, c_Radar}, {Retry + Interval - 1, c_Other}},
         {c_RadarPing}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        auto pShell = std::make_unique<CFakeShell>();
        CFakeShell* pEvents = pShell.get();
        // A fresh monitor for each case clears the cache and the ping times, and pEvents follows
        // this case's shell.
        m_Monitor = std::make_unique<CStationMonitor>("", m_ArpPath, std::move(pShell), &m_Clock, 0);
        // With an empty table every lookup misses, so only the throttling decides whether a ping
        // is sent.
        WriteArp("");
        m_Clock.Now = Case.Start;
        EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "");
        ASSERT_EQ(pEvents->Events, std::vector<std::string>{c_RadarPing});
        pEvents->Events.clear();
        for (const auto& Lookup : Case.Lookups)
        {
            m_Clock.Now = Case.Start + Lookup.first;
            EXPECT_EQ(m_Monitor->GetStationMac(Lookup.second), "");
        }
        EXPECT_EQ(pEvents->Events, Case.Pings);
    }
}

TEST_F(StationMacTest, UnresolvedAddressIsNotCachedAndTheTableIsReadAtEveryCall)
{
    WriteArp(Table("198.51.100.8", "02:00:00:00:00:08"));
    EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "");
    // The table is read again but no second ping is sent, because the clock has not moved.
    EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "");

    // Once the kernel knows the address, the table answers without a ping.
    WriteArp(Table("198.51.100.7", "02:00:00:00:00:07"));
    EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "02:00:00:00:00:07");
    // Exactly one ping was started, for the first miss.
    EXPECT_EQ(m_pShell->Events, std::vector<std::string>{c_RadarPing});
}

TEST_F(StationMacTest, MissingArpTablePingsAndGivesEmptyText)
{
    // No table file was written, so the read fails and counts as a miss.
    EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "");
    EXPECT_EQ(m_pShell->Events, std::vector<std::string>{c_RadarPing});
}

TEST_F(StationMacTest, IncompleteEntryIsAMissUntilTheKernelResolvesTheAddress)
{
    WriteArp(Table("198.51.100.7", "00:00:00:00:00:00"));
    // An entry whose MAC is all zeros counts as a miss, so a ping is sent and nothing is cached.
    EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "");
    EXPECT_EQ(m_pShell->Events, std::vector<std::string>{c_RadarPing});

    WriteArp(Table("198.51.100.7", "02:00:00:00:00:07"));
    EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "02:00:00:00:00:07");
}

TEST_F(StationMacTest, CacheKeepsOneMacPerAddress)
{
    WriteArp(Table("198.51.100.7", "02:00:00:00:00:07") + "198.51.100.9 0x1 0x2 02:00:00:00:00:09 * wlan0\n");
    EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "02:00:00:00:00:07");
    // The two lookups cache one MAC for each of the two addresses, independently.
    EXPECT_EQ(m_Monitor->GetStationMac(0xC6336409), "02:00:00:00:00:09");

    RemoveArp();
    EXPECT_EQ(m_Monitor->GetStationMac(c_Radar), "02:00:00:00:00:07");
    EXPECT_EQ(m_Monitor->GetStationMac(0xC6336409), "02:00:00:00:00:09");
    // .10 is neither cached nor in any table, so it alone is pinged.
    EXPECT_EQ(m_Monitor->GetStationMac(0xC633640A), "");
    EXPECT_EQ(m_pShell->Events, std::vector<std::string>{"ping -c 1 -w 1 198.51.100.10 > /dev/null &"});
}

TEST_F(StationMacTest, AddressIsLookedUpAndPingedInDottedFormFirstOctetFirst)
{
    const struct
    {
        uint32_t Address;
        std::string Dotted;
    } Cases[] = {
        {0x00000000, "0.0.0.0"},
        {0xFFFFFFFF, "255.255.255.255"},
        {0xC0A80105, "192.168.1.5"},
        {0x0A800017, "10.128.0.23"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Dotted);
        m_pShell->Events.clear();
        // Moving the clock on one interval keeps each case's ping from being held back by the
        // previous case's ping.
        m_Clock.Now += CStationMonitor::c_PingIntervalMs;
        WriteArp("");
        EXPECT_EQ(m_Monitor->GetStationMac(Case.Address), "");
        EXPECT_EQ(m_pShell->Events, std::vector<std::string>{"ping -c 1 -w 1 " + Case.Dotted + " > /dev/null &"});

        WriteArp(Table(Case.Dotted, "02:00:00:00:00:01"));
        EXPECT_EQ(m_Monitor->GetStationMac(Case.Address), "02:00:00:00:00:01");
    }
}

} // namespace
