#ifndef T6MANAGER_CFGMANAGER_H
#define T6MANAGER_CFGMANAGER_H

#include "I2CEEPROMDriver.h"
#include "ICfgManager.h"
#include "II2CDrv.h"
#include "IShell.h"
#include "ISystemLog.h"
#include "Options.h"
#include "PacedNVMDevice.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace DataStore
{
class IDataStore;
}
class CManagerStore;

// The manager's link to the operating system's configuration, and the owner
// of its data store (a CManagerStore).
//
// It changes the OpenWrt configuration only through uci and the OpenWrt
// scripts, run through its shell (GetShell(), which the rest of the manager
// uses too), and reads that configuration afresh at every call. Its jobs: the
// wired LAN static or DHCP as the stored LAN settings say (CheckNetwork); the
// Wi-Fi SSID and key named after the stored serial numbers, or the fail-safe
// network when none is stored (CheckConfig, Reconfigure); the bridge service
// stopped and started around Wi-Fi changes.
//
// Every operation blocks: one with restarts takes more than 11 seconds of
// waits. Single-threaded use only.
class CfgManager : public ICfgManager
{
public:
    // The daemon's configuration manager. Builds the data store before it
    // returns (see CManagerStore): afterwards GetDataStore() is never null.
    //   pI2cDrv: the I2C bus, borrowed; null means there is no usable bus, and
    //     the unit runs without the EEPROM.
    //   pOptions: the options record, borrowed, required.
    //   pWriteProtect: the EEPROM's write-protect line, borrowed; null: no
    //     line to drive.
    //   pShell, pLog: borrowed, required.
    //   NVMFileName: the file that holds the device image on a unit without
    //     the EEPROM (the daemon's is c_NVMFileName).
    //   pClock: paces the store's retries of writes that its device refuses,
    //     borrowed, required.
    // Every borrowed object must outlive this one.
    CfgManager(II2CDrv* pI2cDrv, Options_t* pOptions, CI2CEEPROMDriver::IWriteProtectInterface* pWriteProtect,
               IShell* pShell, ISystemLog* pLog, const std::string& NVMFileName, CPacedNVMDevice::IClock* pClock);

    // A configuration manager on a ready store (borrowed, required): no
    // bootstrap, no device touched. For tests. pShell and pLog as above.
    CfgManager(DataStore::IDataStore* pDataStore, Options_t* pOptions, IShell* pShell, ISystemLog* pLog);

    // Deletes the store it built without writing pending changes, then the
    // devices; the file device stores its image once more as it goes.
    ~CfgManager() override;

    CfgManager(const CfgManager&) = delete;
    CfgManager& operator=(const CfgManager&) = delete;

    static const char* const c_NVMFileName; // "/etc/VexT6NVM.bin"

    DataStore::IDataStore* GetDataStore() override;
    // False when the store is a blank stand-in in memory because its device
    // could not be read: it then holds nothing of the unit's own.
    bool HoldsUnitData() const;
    IShell* GetShell() override;
    ISystemLog* GetLog() override;

    void CheckConfig(bool NoRestart) override;

    // The one-shot check at boot: CheckNetwork(true), CheckConfig(true), and
    // the store written out. Refused, with a line at error priority and
    // nothing run, when the store does not hold the unit's data: its blank
    // values would switch a static LAN to DHCP and name the Wi-Fi wrongly.
    // True when the checks ran.
    bool CheckAtBoot();

    void CheckNetwork(bool NoRestart) override;
    void Reconfigure(const std::string& Ssid, const std::string& Key, bool NoRestart) override;
    void StartBridge() override;
    // Runs the bridge service's init script with "stop".
    void StopBridge();
    // A character that is not a digit is named on standard output when
    // verbose.
    bool IsSerialValid(const char* Text, size_t Length) override;

    // The current SSID and key of the configured wireless section; empty
    // texts when uci has none.
    void GetWifi(std::string& Ssid, std::string& Key);

    // Splits Ssid into the serial-number type of the protocol and the serial
    // after the prefix: T6Prefix gives e_SerialType_TLA, else PSUPrefix gives
    // e_SerialType_PSU (true); any other SSID gives e_SerialType_None and an
    // empty serial (false).
    bool ParseSsid(std::string Ssid, int& Type, std::string& Serial);

    // The Wi-Fi key of the SSID Prefix + Serial: the CRC-16 of Serial, then
    // that of the whole SSID, each as 4 lowercase hexadecimal digits.
    std::string DeriveKey(const std::string& Prefix, const std::string& Serial);

    // One uci command each. UciGet gives the value up to its first line end,
    // the empty text for a missing key. Keys are passed as they are; a value
    // with characters the shell would act on is quoted.
    std::string UciGet(const std::string& Key);
    void UciSet(const std::string& Key, const std::string& Value);
    void UciDelete(const std::string& Key);
    void UciCommit();

    // GetShell()->RunCommand(Command).
    std::string RunCommand(const std::string& Command);

private:
    void _InitDataStore(II2CDrv* pI2cDrv, CI2CEEPROMDriver::IWriteProtectInterface* pWriteProtect,
                        const std::string& NVMFileName, CPacedNVMDevice::IClock* pClock);
    std::string _ReadSerial(uint32_t ObjectId);
    std::string _WirelessKey(const char* Field) const;
    void _RunBridgeScript(const char* Action, const char* LogText);
    bool _Verbose() const { return m_pOptions->Verbose >= 1; }

    Options_t* m_pOptions;
    IShell* m_pShell;
    ISystemLog* m_pLog;
    // The store this object built; null on a ready store.
    std::unique_ptr<CManagerStore> m_pStore;
    // The store in use: m_pStore's, or the ready one.
    DataStore::IDataStore* m_pDataStore;
};

#endif
