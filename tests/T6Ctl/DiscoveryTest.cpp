/*
 * Checks how CDiscovery's Take turns announcement datagrams into a module table and a radar table.
 * Take returns true only when a datagram adds or changes an entry, and false for repeats and for
 * anything it does not accept. The first test feeds one module's service info and unit info, plus
 * one radar seen through two bridges, then reads back both tables. The second test feeds malformed
 * or unplaceable datagrams and expects both tables to stay empty.
 */
#include "Discovery.h"
#include "ToolFixture.h"

#include <gtest/gtest.h>

using namespace T6Ctl;
using namespace T6CtlTest;

namespace
{
// Wraps payload bytes as a valid datagram from Address on port 5800, so each test only has to
// choose the payload and the sender.
Datagram_t From(const std::vector<uint8_t>& Data, uint32_t Address)
{
    Datagram_t Datagram;
    Datagram.Valid = true;
    Datagram.Data = Data;
    Datagram.From = {Address, 5800};
    return Datagram;
}

TEST(DiscoveryTest, ModulesAndRelayedRadarsAreTabledFromAnnouncements)
{
    CDiscovery Discovery;
    EXPECT_TRUE(Discovery.Take(From(ModuleServiceInfo(), c_Module)));
    // A repeat of the same announcement from the same sender changes nothing, so Take reports
    // false.
    EXPECT_FALSE(Discovery.Take(From(ModuleServiceInfo(), c_Module)));
    // Unit info for a node already tabled fills in the name and the model code, which UnitInfo
    // always sets to 77.
    EXPECT_TRUE(Discovery.Take(From(UnitInfo(c_NodeId, "Kelvara_T6"), c_Module)));
    // A radar relayed by the bridge on the module, and the same radar as
    // another bridge relays it.
    const auto Radar = ServiceInfo(0x0A5C0DE5, 42, {c_Module, 10000}, {0xE8010201, 2574});
    EXPECT_TRUE(Discovery.Take(From(Radar, c_Module)));
    // The same radar from another sender address becomes a second entry. That is why the table
    // ends with two radars, and the second has Bridge 0xC0000203.
    EXPECT_TRUE(Discovery.Take(From(Radar, 0xC0000203)));
    // Changed endpoints update the entry.
    EXPECT_TRUE(Discovery.Take(From(ServiceInfo(0x0A5C0DE5, 42, {c_Module, 10001}, {0xE8010201, 2574}), c_Module)));

    ASSERT_EQ(1u, Discovery.Modules().size());
    const ModuleEntry_t& Module = Discovery.Modules()[0];
    EXPECT_EQ(c_NodeId, Module.NodeId);
    EXPECT_EQ(c_Module, Module.Address);
    EXPECT_EQ("Kelvara_T6", Module.UnitName);
    EXPECT_EQ(77u, Module.ModelCode);
    EXPECT_EQ(c_ModuleControl, Module.Control);
    EXPECT_EQ(c_ModuleDataEndpoint, Module.Data);
    ASSERT_EQ(2u, Discovery.Radars().size());
    EXPECT_EQ(42u, Discovery.Radars()[0].ServiceType);
    // The first radar entry must carry the updated control port 10001, not the first
    // announcement's 10000.
    EXPECT_EQ(10001, Discovery.Radars()[0].Control.Port);
    EXPECT_EQ(0xC0000203u, Discovery.Radars()[1].Bridge);
}

TEST(DiscoveryTest, AnythingButWholeAnnouncementsIsIgnored)
{
    // Payloads one byte shorter and one byte longer than a valid module announcement check that
    // Take wants the exact length.
    auto Short = ModuleServiceInfo();
    Short.pop_back();
    auto Long = ModuleServiceInfo();
    Long.push_back(0);
    const std::vector<std::vector<uint8_t>> Rows = {
        {},
        {0, 0, 0},
        Short,
        Long,
        ServiceInfo(1, 43, {c_Module, 1}, {c_Module, 2}), // neither module nor radar
        UnitInfo(c_NodeId, "Kelvara_T6"),                 // no module announced yet
        UpdateStatus(c_NodeId, 1),
    };
    CDiscovery Discovery;
    for (const auto& Data : Rows)
        EXPECT_FALSE(Discovery.Take(From(Data, c_Module)));
    EXPECT_TRUE(Discovery.Modules().empty());
    EXPECT_TRUE(Discovery.Radars().empty());
}
} // namespace
