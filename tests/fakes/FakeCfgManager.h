#ifndef TESTS_FAKES_FAKECFGMANAGER_H
#define TESTS_FAKES_FAKECFGMANAGER_H

#include "CfgManager.h"

#include <string>
#include <vector>

// A configuration manager that changes nothing: CheckConfig, CheckNetwork,
// Reconfigure, StartBridge and StopBridge only append a line to Calls, such
// as "CheckConfig(false)" or "Reconfigure(Ssid, Key, false)", and to
// *pTimeline when set (to order them against other fakes). GetDataStore,
// GetShell, GetLog and IsSerialValid are the real ones, on the store, shell
// and log given.
class CFakeCfgManager : public CfgManager
{
public:
    CFakeCfgManager(DataStore::IDataStore* pDataStore, Options_t* pOptions, IShell* pShell, ISystemLog* pLog)
        : CfgManager(pDataStore, pOptions, pShell, pLog)
    {
    }

    void CheckConfig(bool NoRestart) override { _Record("CheckConfig(" + _Flag(NoRestart) + ")"); }
    void CheckNetwork(bool NoRestart) override { _Record("CheckNetwork(" + _Flag(NoRestart) + ")"); }
    void Reconfigure(const std::string& Ssid, const std::string& Key, bool NoRestart) override
    {
        _Record("Reconfigure(" + Ssid + ", " + Key + ", " + _Flag(NoRestart) + ")");
    }
    void StartBridge() override { _Record("StartBridge()"); }
    void StopBridge() override { _Record("StopBridge()"); }

    std::vector<std::string> Calls;
    std::vector<std::string>* pTimeline = nullptr;

private:
    static std::string _Flag(bool bValue) { return bValue ? "true" : "false"; }

    void _Record(const std::string& Call)
    {
        Calls.push_back(Call);
        if (pTimeline)
            pTimeline->push_back(Call);
    }
};

#endif
