#ifndef T6MANAGER_ICFGMANAGER_H
#define T6MANAGER_ICFGMANAGER_H

#include <cstddef>
#include <string>

namespace DataStore
{
class IDataStore;
}
class IShell;
class ISystemLog;

// What the manager object asks of the configuration manager: the data store,
// the shell and the log it shares, and the changes of the operating system's
// configuration that the protocol's requests bring about. Every operation
// blocks; single-threaded use only.
class ICfgManager
{
public:
    virtual ~ICfgManager() = default;

    // The data store; never null. Not owned by the caller.
    virtual DataStore::IDataStore* GetDataStore() = 0;
    // The shell every command of the manager goes through; never null.
    virtual IShell* GetShell() = 0;
    // The system log of the manager; never null.
    virtual ISystemLog* GetLog() = 0;

    // Makes the Wi-Fi SSID and key agree with the stored serial numbers: the
    // TLA serial wins over the PSU serial; with neither, the fail-safe
    // network. An SSID serial of a kind the store lacks is copied into the
    // store instead (not flushed). NoRestart: change only the uci
    // configuration, restart nothing.
    virtual void CheckConfig(bool NoRestart) = 0;

    // Makes the LAN protocol, address and netmask agree with the stored LAN
    // settings (address 0.0.0.0 or 255.255.255.255 means DHCP). NoRestart: no
    // network restart.
    virtual void CheckNetwork(bool NoRestart) = 0;

    // Sets and commits a new SSID and key. Unless NoRestart, the bridge
    // service is stopped and the Wi-Fi taken down first, and the Wi-Fi
    // reloaded and the bridge started again after it (11 seconds of waits).
    virtual void Reconfigure(const std::string& Ssid, const std::string& Key, bool NoRestart) = 0;

    // Runs the bridge service's init script with "start".
    virtual void StartBridge() = 0;

    // True when each of the Length characters at Text is a decimal digit; the
    // empty text is valid. Text may be null only when Length is 0.
    virtual bool IsSerialValid(const char* Text, size_t Length) = 0;
};

#endif
