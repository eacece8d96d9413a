#ifndef TESTS_FAKES_FAKECFGMANAGER_H
#define TESTS_FAKES_FAKECFGMANAGER_H

#include "ICfgManager.h"

#include <cstddef>
#include <string>
#include <vector>

// A configuration manager that changes nothing: CheckConfig, CheckNetwork,
// Reconfigure and StartBridge only append a line to Calls, such as
// "CheckConfig(false)" or "Reconfigure(Ssid, Key, false)", and to *pTimeline
// when set (to order them against other fakes). GetDataStore, GetShell and
// GetLog give the store, shell and log it was made with; IsSerialValid checks
// for digits as the real one does, silently.
class CFakeCfgManager : public ICfgManager
{
public:
    CFakeCfgManager(DataStore::IDataStore* pDataStore, IShell* pShell, ISystemLog* pLog)
        : m_pDataStore(pDataStore), m_pShell(pShell), m_pLog(pLog)
    {
    }

    DataStore::IDataStore* GetDataStore() override { return m_pDataStore; }
    IShell* GetShell() override { return m_pShell; }
    ISystemLog* GetLog() override { return m_pLog; }

    void CheckConfig(bool NoRestart) override { _Record("CheckConfig(" + _Flag(NoRestart) + ")"); }
    void CheckNetwork(bool NoRestart) override { _Record("CheckNetwork(" + _Flag(NoRestart) + ")"); }
    void Reconfigure(const std::string& Ssid, const std::string& Key, bool NoRestart) override
    {
        _Record("Reconfigure(" + Ssid + ", " + Key + ", " + _Flag(NoRestart) + ")");
    }
    void StartBridge() override { _Record("StartBridge()"); }

    bool IsSerialValid(const char* Text, size_t Length) override
    {
        for (size_t i = 0; i < Length; ++i)
            if (Text[i] < '0' || Text[i] > '9')
                return false;
        return true;
    }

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

    DataStore::IDataStore* m_pDataStore;
    IShell* m_pShell;
    ISystemLog* m_pLog;
};

#endif
