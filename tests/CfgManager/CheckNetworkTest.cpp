/*
 * Checks CfgManager::CheckNetwork, which compares the LAN address and mask held in the data store
 * with the LAN settings read through uci. When they differ it issues uci commands that switch the
 * LAN to DHCP or to a static address. A table gives each case its own store and shell and checks
 * the exact command sequence. Separate tests cover a failed store read and verbose output.
 */
#include "CfgManagerFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace ManagerDataStore;

namespace
{
const char* const c_GetProto = "uci get network.lan.proto";
const char* const c_GetIp = "uci get network.lan.ipaddr";
const char* const c_GetMask = "uci get network.lan.netmask";
const char* const c_Restart = "/etc/init.d/network restart";

// Switching to DHCP sets the proto and deletes the static address and mask before the commit.
const std::vector<std::string> c_ToDhcp = {"uci set network.lan.proto=dhcp", "uci delete network.lan.ipaddr",
                                           "uci delete network.lan.netmask", "uci commit"};

std::vector<std::string> ToStatic(const std::string& Address, const std::string& Mask)
{
    return {"uci set network.lan.proto=static", "uci set network.lan.ipaddr=" + Address,
            "uci set network.lan.netmask=" + Mask, "uci commit"};
}

// First is taken by value, so nested Joins build new lists and leave the shared constants
// untouched.
std::vector<std::string> Join(std::vector<std::string> First, const std::vector<std::string>& Second)
{
    First.insert(First.end(), Second.begin(), Second.end());
    return First;
}

struct CheckNetworkCase_t
{
    const char* Name;
    std::array<uint8_t, 8> Settings; // address then mask, first octet first
    const char* Proto;               // uci's output, newline included
    const char* Ip;
    const char* Mask;
    // When false, a change is expected to end with the network restart; when true, it stops at uci
    // commit.
    bool NoRestart;
    std::vector<std::string> Events;
};

const CheckNetworkCase_t c_Cases[] = {
    {"zero address, static LAN: to DHCP",
     {0, 0, 0, 0, 255, 255, 255, 0},
     "static\n",
     "192.0.2.10\n",
     "255.255.255.0\n",
     false,
     Join(Join({c_GetProto, c_GetIp, c_GetMask}, c_ToDhcp), {c_Restart})},
    {"erased settings, static LAN, no restart",
     {255, 255, 255, 255, 255, 255, 255, 255},
     "static\n",
     "192.0.2.10\n",
     "255.255.255.0\n",
     true,
     Join({c_GetProto, c_GetIp, c_GetMask}, c_ToDhcp)},
    {"zero address, DHCP LAN: nothing to do", {0, 0, 0, 0, 0, 0, 0, 0}, "dhcp\n", "", "", false, {c_GetProto}},
    {"erased settings, LAN without proto: nothing to do",
     {255, 255, 255, 255, 255, 255, 255, 255},
     "",
     "",
     "",
     false,
     {c_GetProto}},
    {"same static address and mask",
     {192, 0, 2, 10, 255, 255, 255, 0},
     "static\n",
     "192.0.2.10\n",
     "255.255.255.0\n",
     false,
     {c_GetProto, c_GetIp, c_GetMask}},
    {"only the mask differs",
     {192, 0, 2, 10, 255, 255, 0, 0},
     "static\n",
     "192.0.2.10\n",
     "255.255.255.0\n",
     false,
     Join(Join({c_GetProto, c_GetIp, c_GetMask}, ToStatic("192.0.2.10", "255.255.0.0")), {c_Restart})},
    {"static wanted, DHCP LAN",
     {10, 0, 0, 1, 255, 0, 0, 0},
     "dhcp\n",
     "",
     "",
     false,
     Join(Join({c_GetProto}, ToStatic("10.0.0.1", "255.0.0.0")), {c_Restart})},
    {"static wanted, no restart",
     {198, 51, 100, 200, 255, 255, 255, 128},
     "dhcp\n",
     "",
     "",
     true,
     Join({c_GetProto}, ToStatic("198.51.100.200", "255.255.255.128"))},
    {"proto other than exactly static counts as DHCP",
     {192, 0, 2, 10, 255, 255, 255, 0},
     "Static\n",
     "192.0.2.10\n",
     "255.255.255.0\n",
     true,
     Join({c_GetProto}, ToStatic("192.0.2.10", "255.255.255.0"))},
    {"address output with CR LF",
     {192, 0, 2, 10, 255, 255, 255, 0},
     "static\r\n",
     "192.0.2.10\r\n",
     "255.255.255.0\r\n",
     false,
     {c_GetProto, c_GetIp, c_GetMask}},
};

class CheckNetworkTest : public CfgManagerFixture
{
};
} // namespace

TEST_F(CheckNetworkTest, StoredSettingsDecideTheLan)
{
    for (const CheckNetworkCase_t& Case : c_Cases)
    {
        SCOPED_TRACE(Case.Name);
        CFakeDataStore CaseStore(c_Objects, c_ObjectCount);
        // Replaces the store object's bytes with the row's eight settings bytes.
        CaseStore.Objects[c_Object_LanSettings].assign(Case.Settings.begin(), Case.Settings.end());
        CFakeShell CaseShell;
        CaseShell.Outputs = {{c_GetProto, Case.Proto}, {c_GetIp, Case.Ip}, {c_GetMask, Case.Mask}};
        // All rows share the fixture's Log, which no row checks.
        CfgManager Manager(&CaseStore, &Options, &CaseShell, &Log);

        Manager.CheckNetwork(Case.NoRestart);

        EXPECT_EQ(Case.Events, CaseShell.Events);
    }
}

TEST_F(CheckNetworkTest, UnreadableSettingsCountAsZerosAndAskForDhcp)
{
    // These bytes match the LAN below, so any command beyond the reads can only come from the
    // failed read being taken as zeros.
    Store.Objects[c_Object_LanSettings] = {192, 0, 2, 10, 255, 255, 255, 0};
    Store.FailReads.insert(c_Object_LanSettings);
    Shell.Outputs = {{c_GetProto, "static\n"}, {c_GetIp, "192.0.2.10\n"}, {c_GetMask, "255.255.255.0\n"}};
    Manager().CheckNetwork(true);
    EXPECT_EQ(Join({c_GetProto, c_GetIp, c_GetMask}, c_ToDhcp), Shell.Events);
}

TEST_F(CheckNetworkTest, VerboseTellsTheDecision)
{
    Options.Verbose = 1;
    Store.Objects[c_Object_LanSettings] = {192, 0, 2, 10, 255, 255, 0, 0};
    Shell.Outputs = {{c_GetProto, "static\n"}, {c_GetIp, "192.0.2.10\n"}, {c_GetMask, "255.255.255.0\n"}};
    ::testing::internal::CaptureStdout();
    Manager().CheckNetwork(true);
    EXPECT_EQ("network.lan.proto=static\n"
              "Currently static Ip: 192.0.2.10 mask: 255.255.255.0\n"
              "NVM Requires static ip: 192.0.2.10 mask: 255.255.0.0 ...\n"
              "...Reconfiguring\n",
              ::testing::internal::GetCapturedStdout());
}
