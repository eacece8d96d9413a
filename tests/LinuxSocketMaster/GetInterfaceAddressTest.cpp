/*
 * Checks GetInterfaceAddress on a two-host test network. It must return the first IPv4 address and
 * netmask of an interface only on an exact name match, and leave the output untouched when nothing
 * is found.
 */
#include "GetInterfaceAddress.h"
#include "TwoHostNetwork.h"

#include <gtest/gtest.h>

#include <memory>

TEST(GetInterfaceAddressTest, FindsTheFirstIPv4AddressOfTheNamedInterfaceOnly)
{
    std::unique_ptr<TwoHostNetwork> pNetwork;
    ASSERT_NO_THROW(pNetwork = std::make_unique<TwoHostNetwork>());
    // A second address comes after the first in the system's list.
    ASSERT_NO_THROW(pNetwork->Run(TwoHostNetwork::e_HostA, "ip addr add 192.0.2.11/16 dev eth1"));

    struct Case_t
    {
        TwoHostNetwork::Host_e Host;
        const char* Name;
        bool bFound;
        uint32_t Address;
        uint32_t Netmask;
    };
    // Only exact names match: a prefix, a longer name, other case and an empty name all fail. The
    // eth1 netmask expected on host A belongs to its first address, not to the added one.
    const Case_t Cases[] = {
        {TwoHostNetwork::e_HostA, "eth1", true, 0xC0000201, 0xFFFFFF00},
        {TwoHostNetwork::e_HostA, "wlan0", true, 0xC6336401, 0xFFFFFF00},
        {TwoHostNetwork::e_HostA, "lo", true, 0x7F000001, 0xFF000000},
        {TwoHostNetwork::e_HostB, "eth1", true, 0xC0000202, 0xFFFFFF00},
        {TwoHostNetwork::e_HostA, "nov4", false, 0, 0},
        {TwoHostNetwork::e_HostA, "eth", false, 0, 0},
        {TwoHostNetwork::e_HostA, "eth10", false, 0, 0},
        {TwoHostNetwork::e_HostA, "ETH1", false, 0, 0},
        {TwoHostNetwork::e_HostA, "", false, 0, 0},
        {TwoHostNetwork::e_HostB, "nov4", false, 0, 0},
    };
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "host " << Case.Host << " \"" << Case.Name << "\"");
        pNetwork->Enter(Case.Host);
        IFDetails_t Details;
        // Fill values show whether a failed lookup wrote anything into Details.
        Details.Address = 0xDEADBEEF;
        Details.Netmask = 0x12345678;

        EXPECT_EQ(Case.bFound, GetInterfaceAddress(Case.Name, Details));

        // A hit must write the expected values; a miss must leave both fill values in place.
        EXPECT_EQ(Case.bFound ? Case.Address : 0xDEADBEEF, Details.Address);
        EXPECT_EQ(Case.bFound ? Case.Netmask : 0x12345678, Details.Netmask);
    }
}
