/*
 * Keeps a unit's Wi-Fi name and key and its LAN addressing in line with the serial numbers and LAN
 * settings held in a data store, changing them through uci commands run by an injected shell. One
 * constructor builds and owns a CManagerStore from the device parts and takes its data store; the
 * other borrows a data store that is handed in. CheckConfig compares the serial in the SSID with
 * the TLA and PSU serials in the store, then rewrites the SSID and its derived key, copies the
 * SSID's serial into the store, or falls back to a failsafe network. CheckNetwork sets static or
 * DHCP addressing from the stored LAN settings. CheckAtBoot runs both without restarts, and only
 * when the store holds the unit's data.
 */
#include "CfgManager.h"

#include "AddressText.h"
#include "ByteOrder.h"
#include "Crc16.h"
#include "IDataStore.h"
#include "ManagerDataStore.h"
#include "ManagerStore.h"
#include "ShellQuote.h"
#include "T6Messages.h"
#include "VexAssert.h"

#include <cstdio>
#include <iostream>

namespace
{
const char* const c_Source = "src/CfgManager";
} // namespace

const char* const CfgManager::c_NVMFileName = "/etc/VexT6NVM.bin";

CfgManager::CfgManager(II2CDrv* pI2cDrv, Options_t* pOptions, CI2CEEPROMDriver::IWriteProtectInterface* pWriteProtect,
                       IShell* pShell, ISystemLog* pLog, const std::string& NVMFileName,
                       CPacedNVMDevice::IClock* pClock)
    : m_pOptions(pOptions), m_pShell(pShell), m_pLog(pLog), m_pDataStore(nullptr)
{
    // The options, shell and log are borrowed and used without further null checks, so they must
    // stay valid as long as this object.
    VEX_ASSERT(m_pOptions, c_Source);
    VEX_ASSERT(m_pShell, c_Source);
    VEX_ASSERT(m_pLog, c_Source);
    // The store is built last, after the shell and log that it is handed have been checked.
    _InitDataStore(pI2cDrv, pWriteProtect, NVMFileName, pClock);
}

CfgManager::CfgManager(DataStore::IDataStore* pDataStore, Options_t* pOptions, IShell* pShell, ISystemLog* pLog)
    : m_pOptions(pOptions), m_pShell(pShell), m_pLog(pLog), m_pDataStore(pDataStore)
{
    // This form owns no CManagerStore, so m_pStore stays null and HoldsUnitData reports true.
    VEX_ASSERT(m_pDataStore, c_Source);
    VEX_ASSERT(m_pOptions, c_Source);
    VEX_ASSERT(m_pShell, c_Source);
    VEX_ASSERT(m_pLog, c_Source);
}

CfgManager::~CfgManager() = default;

void CfgManager::_InitDataStore(II2CDrv* pI2cDrv, CI2CEEPROMDriver::IWriteProtectInterface* pWriteProtect,
                                const std::string& NVMFileName, CPacedNVMDevice::IClock* pClock)
{
    m_pLog->Log(ISystemLog::e_Log_Debug, "_InitDataStore() Start");
    // The shell and log are passed by reference and must outlive the owned store; every later read
    // and write goes through the data store taken from it.
    m_pStore.reset(new CManagerStore(pI2cDrv, pWriteProtect, NVMFileName, *m_pShell, *m_pLog, pClock));
    m_pDataStore = m_pStore->GetDataStore();
    m_pLog->Log(ISystemLog::e_Log_Debug, "_InitDataStore() Done");
}

DataStore::IDataStore* CfgManager::GetDataStore()
{
    return m_pDataStore;
}

bool CfgManager::HoldsUnitData() const
{
    // Only an owned store can report that it lacks unit data; a borrowed one is always taken as
    // holding it.
    return m_pStore == nullptr || m_pStore->HoldsUnitData();
}

IShell* CfgManager::GetShell()
{
    return m_pShell;
}

ISystemLog* CfgManager::GetLog()
{
    return m_pLog;
}

std::string CfgManager::RunCommand(const std::string& Command)
{
    return m_pShell->RunCommand(Command);
}

std::string CfgManager::UciGet(const std::string& Key)
{
    const std::string Output = RunCommand("uci get " + Key);
    // Only the first line is kept, which drops the trailing newline: "psk2\n" gives "psk2", and
    // output with no line break is returned whole.
    return Output.substr(0, Output.find_first_of("\r\n"));
}

void CfgManager::UciSet(const std::string& Key, const std::string& Value)
{
    // The value goes through ShellWord so that an SSID or key containing spaces or quotes reaches
    // uci as one word.
    RunCommand("uci set " + Key + "=" + ShellWord(Value));
}

void CfgManager::UciDelete(const std::string& Key)
{
    RunCommand("uci delete " + Key);
}

void CfgManager::UciCommit()
{
    RunCommand("uci commit");
}

void CfgManager::_RunBridgeScript(const char* Action, const char* LogText)
{
    m_pLog->Log(ISystemLog::e_Log_Notice, "%s", LogText);
    // The script path from the options is quoted as one word; Action is one of the two fixed
    // words.
    RunCommand(ShellWord(m_pOptions->RBInit) + " " + Action);
}

void CfgManager::StartBridge()
{
    _RunBridgeScript("start", "Starting Skerrylink");
}

void CfgManager::StopBridge()
{
    _RunBridgeScript("stop", "Stopping Skerrylink");
}

std::string CfgManager::_WirelessKey(const char* Field) const
{
    // For example, a WlanCfgName of "radio0" and "ssid" give "wireless.radio0.ssid".
    return "wireless." + m_pOptions->WlanCfgName + "." + Field;
}

void CfgManager::GetWifi(std::string& Ssid, std::string& Key)
{
    Ssid = UciGet(_WirelessKey("ssid"));
    Key = UciGet(_WirelessKey("key"));
}

bool CfgManager::ParseSsid(std::string Ssid, int& Type, std::string& Serial)
{
    Type = e_SerialType_None;
    Serial.clear();
    // The T6 prefix is tried before the PSU prefix, so when one prefix begins the other the T6 one
    // wins: with "VEX" and "VEXP", the SSID "VEXP12" parses as TLA serial "P12".
    const std::string* const Prefixes[] = {&m_pOptions->T6Prefix, &m_pOptions->PSUPrefix};
    const int Types[] = {e_SerialType_TLA, e_SerialType_PSU};
    for (size_t i = 0; i < 2; ++i)
    {
        const std::string& Prefix = *Prefixes[i];
        if (Ssid.size() >= Prefix.size() && Ssid.compare(0, Prefix.size(), Prefix) == 0)
        {
            Type = Types[i];
            Serial = Ssid.substr(Prefix.size());
            return true;
        }
    }
    return false;
}

bool CfgManager::IsSerialValid(const char* Text, size_t Length)
{
    VEX_ASSERT(Text != nullptr || Length == 0, c_Source);
    for (size_t i = 0; i < Length; ++i)
    {
        // Only ASCII digits pass; where char is signed, bytes above 0x7F are negative and fail the
        // first comparison.
        if (Text[i] < '0' || Text[i] > '9')
        {
            if (_Verbose())
                std::cout << "SN Invalidated By: 0x" << std::hex << static_cast<unsigned>(static_cast<uint8_t>(Text[i]))
                          << " @ " << i << std::dec << std::endl;
            return false;
        }
    }
    return true;
}

std::string CfgManager::DeriveKey(const std::string& Prefix, const std::string& Serial)
{
    const std::string Ssid = Prefix + Serial;
    // The key is two CRC-16 values printed as 8 lower-case hex digits, the serial's first and then
    // the full SSID's; CRCs 0x1a2b and 0x003c give "1a2b003c", and Key has room for the 8 digits
    // and the terminator.
    const uint16_t SerialCrc = Crc16(reinterpret_cast<const uint8_t*>(Serial.data()), Serial.size());
    const uint16_t SsidCrc = Crc16(reinterpret_cast<const uint8_t*>(Ssid.data()), Ssid.size());
    char Key[9];
    std::snprintf(Key, sizeof Key, "%04x%04x", static_cast<unsigned>(SerialCrc), static_cast<unsigned>(SsidCrc));
    if (_Verbose())
    {
        std::cout << "Prefix: " << Prefix << " SerialNo: " << Serial << "\n"
                  << "SSID: " << Ssid << "\n"
                  << "SN CRC: 0x" << std::hex << SerialCrc << " SSID CRC: 0x" << SsidCrc << std::dec << "\n"
                  << "Resultant Key: " << Key << std::endl;
    }
    return Key;
}

void CfgManager::Reconfigure(const std::string& Ssid, const std::string& Key, bool NoRestart)
{
    m_pLog->Log(ISystemLog::e_Log_Notice, "Reconfiguring System to %s with key %s", Ssid.c_str(), Key.c_str());
    if (_Verbose())
        std::cout << "Reconfiguring: " << Ssid << " / " << Key << std::endl;
    // With NoRestart, only the uci values are changed and committed; the bridge and Wi-Fi are not
    // restarted.
    if (!NoRestart)
    {
        StopBridge();
        // The bridge is stopped and given a pause before Wi-Fi goes down; after the reload, Wi-Fi
        // gets a longer pause before the bridge starts again.
        m_pShell->Sleep(1);
        RunCommand("wifi down");
    }
    UciSet(_WirelessKey("ssid"), Ssid);
    UciSet(_WirelessKey("key"), Key);
    UciCommit();
    if (!NoRestart)
    {
        RunCommand("wifi reload");
        RunCommand("wifi");
        m_pShell->Sleep(10);
        StartBridge();
    }
}

std::string CfgManager::_ReadSerial(uint32_t ObjectId)
{
    // One byte more than the object, zeroed, so the text always ends; a
    // failed read leaves the empty text.
    char Buffer[ManagerDataStore::c_SerialNumberBytes + 1] = {};
    // The text ends at the first zero byte, so a serial shorter than the object reads back as just
    // its text.
    m_pDataStore->Read(ObjectId, Buffer, ManagerDataStore::c_SerialNumberBytes, 0);
    return Buffer;
}

void CfgManager::CheckConfig(bool NoRestart)
{
    std::string Ssid;
    std::string Key;
    GetWifi(Ssid, Key);
    if (_Verbose())
        std::cout << "System SSID: " << Ssid << " Key: " << Key << std::endl;

    // An SSID of neither form leaves Type 0 and an empty serial, which counts
    // as valid; the rows below never take it for a serial of either kind.
    int Type = e_SerialType_None;
    std::string SsidSerial;
    ParseSsid(Ssid, Type, SsidSerial);
    const bool bSsidValid = IsSerialValid(SsidSerial.c_str(), SsidSerial.size());
    if (_Verbose())
        std::cout << "Valid? " << (bSsidValid ? 1 : 0) << " Type: " << Type << " S/N: " << SsidSerial << std::endl;

    const std::string Psu = _ReadSerial(ManagerDataStore::c_Object_PSUSerial);
    const bool bPsuValid = IsSerialValid(Psu.c_str(), Psu.size());
    if (_Verbose())
        std::cout << "DataStore (PSU): " << Psu << std::endl;
    const std::string Tla = _ReadSerial(ManagerDataStore::c_Object_TLASerial);
    const bool bTlaValid = IsSerialValid(Tla.c_str(), Tla.size());
    if (_Verbose())
        std::cout << "DataStore (TLA): " << Tla << std::endl;

    const std::string& T6Prefix = m_pOptions->T6Prefix;
    const std::string& PSUPrefix = m_pOptions->PSUPrefix;
    // The branches are tried in order: stored TLA, SSID's TLA serial, stored PSU, SSID's PSU
    // serial, then the failsafe. Whenever the stored TLA passes IsSerialValid, the PSU serials are
    // never looked at.
    if (bTlaValid && Type == e_SerialType_TLA && SsidSerial == Tla)
        m_pLog->Log(ISystemLog::e_Log_Debug, "CheckConfig - All Good.");
    else if (bTlaValid)
    {
        m_pLog->Log(ISystemLog::e_Log_Debug, "CheckConfig - Reconfigure to Datastore TLA.");
        // The SSID and key are both rebuilt from the stored serial, so a changed key is corrected
        // even when only the key differed.
        Reconfigure(T6Prefix + Tla, DeriveKey(T6Prefix, Tla), NoRestart);
    }
    else if (bSsidValid && Type == e_SerialType_TLA)
    {
        // The store takes only a whole serial number: a shorter one is refused
        // and tried again at the next check.
        m_pLog->Log(ISystemLog::e_Log_Debug, "CheckConfig - Config->DataStore TLA.");
        m_pDataStore->Write(ManagerDataStore::c_Object_TLASerial, SsidSerial.data(), SsidSerial.size(), 0);
    }
    else if (bPsuValid && Type == e_SerialType_PSU && SsidSerial == Psu)
        m_pLog->Log(ISystemLog::e_Log_Debug, "CheckConfig - No Change - PSU.");
    else if (bPsuValid)
    {
        m_pLog->Log(ISystemLog::e_Log_Debug, "CheckConfig - Reconfigure to DataStore PSU.");
        Reconfigure(PSUPrefix + Psu, DeriveKey(PSUPrefix, Psu), NoRestart);
    }
    else if (bSsidValid && Type == e_SerialType_PSU)
    {
        m_pLog->Log(ISystemLog::e_Log_Debug, "CheckConfig - Config->DataStore PSU.");
        m_pDataStore->Write(ManagerDataStore::c_Object_PSUSerial, SsidSerial.data(), SsidSerial.size(), 0);
    }
    else
    {
        m_pLog->Log(ISystemLog::e_Log_Debug, "CheckConfig - Go To Fallback.");
        // Reached when neither the store nor the SSID gives a usable serial; the failsafe SSID and
        // key are taken from the options unchanged.
        Reconfigure(m_pOptions->FailsafeSSID, m_pOptions->FailsafeKey, NoRestart);
    }
}

bool CfgManager::CheckAtBoot()
{
    // Leaves every setting untouched and returns false.
    if (!HoldsUnitData())
    {
        m_pLog->Log(ISystemLog::e_Log_Error, "CheckCfg not run: the data store is a blank stand-in, not the unit's "
                                             "data (its device cannot be read); network and Wi-Fi left as they are.");
        return false;
    }
    // The network is checked before the Wi-Fi, and both run with NoRestart, so at boot only uci
    // values are changed and committed.
    CheckNetwork(true);
    CheckConfig(true);
    // A serial number that the check copied from the Wi-Fi name into the
    // store must reach the device before the process ends.
    m_pDataStore->Process();
    return true;
}

void CfgManager::CheckNetwork(bool NoRestart)
{
    const bool bVerbose = _Verbose();
    const std::string Proto = UciGet("network.lan.proto");
    if (bVerbose)
        std::cout << "network.lan.proto=" << Proto << std::endl;
    const bool bStatic = Proto == "static";
    std::string CurrentIp;
    std::string CurrentMask;
    if (bStatic)
    {
        CurrentIp = UciGet("network.lan.ipaddr");
        CurrentMask = UciGet("network.lan.netmask");
        if (bVerbose)
            std::cout << "Currently static Ip: " << CurrentIp << " mask: " << CurrentMask << std::endl;
    }
    else if (bVerbose)
        std::cout << "Currently dhcp" << std::endl;

    // An unreadable object counts as all zeros, which asks for DHCP.
    uint8_t Settings[ManagerDataStore::c_LanSettingsBytes] = {};
    m_pDataStore->Read(ManagerDataStore::c_Object_LanSettings, Settings, sizeof Settings, 0);
    // Each address is kept first octet first: read big-endian, that is the
    // address's number.
    const std::string Address = DottedAddress(BigEndian::Read32(Settings));
    const std::string Mask = DottedAddress(BigEndian::Read32(Settings + 4));

    // The test compares the dotted text, so it depends on DottedAddress producing exactly these
    // forms; in the DHCP case the stored mask is ignored.
    if (Address == "0.0.0.0" || Address == "255.255.255.255")
    {
        if (bVerbose)
            std::cout << "NVM Requires DHCP..." << std::endl;
        // Any proto other than "static" counts as DHCP here, so such a setting is left as it is
        // and nothing is committed.
        if (!bStatic)
        {
            if (bVerbose)
                std::cout << "...Already in DHCP" << std::endl;
            return;
        }
        if (bVerbose)
            std::cout << "...Reconfiguring to DHCP" << std::endl;
        UciSet("network.lan.proto", "dhcp");
        UciDelete("network.lan.ipaddr");
        UciDelete("network.lan.netmask");
    }
    else
    {
        if (bVerbose)
            std::cout << "NVM Requires static ip: " << Address << " mask: " << Mask << " ..." << std::endl;
        // Only an exact textual match of proto, address and mask skips the rewrite; a change of
        // mask alone rewrites all three.
        if (bStatic && Address == CurrentIp && Mask == CurrentMask)
        {
            if (bVerbose)
                std::cout << "...Current config matches" << std::endl;
            return;
        }
        if (bVerbose)
            std::cout << "...Reconfiguring" << std::endl;
        UciSet("network.lan.proto", "static");
        UciSet("network.lan.ipaddr", Address);
        UciSet("network.lan.netmask", Mask);
    }
    // Reached only when something was changed; the network service is restarted afterwards unless
    // NoRestart is set.
    UciCommit();
    if (!NoRestart)
        RunCommand("/etc/init.d/network restart");
}
