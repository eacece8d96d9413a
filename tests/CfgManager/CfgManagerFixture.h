#ifndef TESTS_CFGMANAGER_CFGMANAGERFIXTURE_H
#define TESTS_CFGMANAGER_CFGMANAGERFIXTURE_H

#include "CfgManager.h"
#include "ManagerDataStore.h"
#include "fakes/FakeDataStore.h"
#include "fakes/CFakeShell.h"
#include "fakes/CFakeSystemLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A configuration manager with the options' defaults, on a fake store of the
// manager's objects (all erased), a recording shell and a recording log.
class CfgManagerFixture : public ::testing::Test
{
protected:
    CfgManagerFixture() : Store(ManagerDataStore::c_Objects, ManagerDataStore::c_ObjectCount)
    {
        Options.EthIf = "eth1";
        Options.RBInit = "/etc/init.d/Skerrylink";
        Options.WlanCfgName = "@wifi-iface[0]";
        Options.T6Prefix = "Kelvara_T6_";
        Options.PSUPrefix = "Kelvara_PSU_";
        Options.FailsafeSSID = "Tdcdvwl_Hjgsrvxp";
        Options.FailsafeKey = "Rjopxk_Wqqcpbqgg";
    }

    CfgManager& Manager()
    {
        if (!m_pManager)
            m_pManager =
                std::make_unique<CfgManager>(static_cast<DataStore::IDataStore*>(&Store), &Options, &Shell, &Log);
        return *m_pManager;
    }

    // What uci answers for the current SSID and key; uci ends its output with
    // a newline.
    void SetWifi(const std::string& Ssid, const std::string& Key = "somekey")
    {
        Shell.Outputs[c_GetSsid] = Ssid + "\n";
        Shell.Outputs[c_GetKey] = Key + "\n";
    }

    static constexpr const char* c_GetSsid = "uci get wireless.@wifi-iface[0].ssid";
    static constexpr const char* c_GetKey = "uci get wireless.@wifi-iface[0].key";

    Options_t Options;
    CFakeDataStore Store;
    CFakeShell Shell;
    CFakeSystemLog Log;

private:
    std::unique_ptr<CfgManager> m_pManager;
};

// The commands and waits of a Wi-Fi change to Ssid and Key, with the default
// options.
inline std::vector<std::string> ReconfigureEvents(const std::string& Ssid, const std::string& Key, bool bRestart)
{
    std::vector<std::string> Events;
    if (bRestart)
        Events = {"/etc/init.d/Skerrylink stop", "sleep 1", "wifi down"};
    Events.push_back("uci set wireless.@wifi-iface[0].ssid=" + Ssid);
    Events.push_back("uci set wireless.@wifi-iface[0].key=" + Key);
    Events.push_back("uci commit");
    if (bRestart)
        Events.insert(Events.end(), {"wifi reload", "wifi", "sleep 10", "/etc/init.d/Skerrylink start"});
    return Events;
}

#endif
