#include "Options.h"

#include "VexAssert.h"

namespace ManagerOptions
{

namespace
{
const char* const c_Source = "src/main";

Options_t& Record(VexOptions::BaseOpts_t* pOptions)
{
    return *static_cast<Options_t*>(pOptions);
}

void Store(std::string& Field, const char* value)
{
    if (value != nullptr)
    {
        Field = value;
    }
}
} // namespace

void Help(VexOptions::BaseOpts_t* pOptions, const char*)
{
    VEX_ASSERT(pOptions, c_Source);
    Record(pOptions).Help = true;
}

void ethif(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    VEX_ASSERT(pOptions, c_Source);
    Store(Record(pOptions).EthIf, value);
}

void verbose(VexOptions::BaseOpts_t* pOptions, const char*)
{
    VEX_ASSERT(pOptions, c_Source);
    ++Record(pOptions).Verbose;
}

void DispOpts(VexOptions::BaseOpts_t* pOptions, const char*)
{
    VEX_ASSERT(pOptions, c_Source);
    Record(pOptions).DispOpts = true;
}

void NoDetach(VexOptions::BaseOpts_t* pOptions, const char*)
{
    VEX_ASSERT(pOptions, c_Source);
    Record(pOptions).Detach = false;
}

void PIDFile(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    VEX_ASSERT(pOptions, c_Source);
    Store(Record(pOptions).PIDFile, value);
}

void RBInit(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    VEX_ASSERT(pOptions, c_Source);
    Store(Record(pOptions).RBInit, value);
}

void wlanCfgName(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    VEX_ASSERT(pOptions, c_Source);
    Store(Record(pOptions).WlanCfgName, value);
}

void T6Prefix(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    VEX_ASSERT(pOptions, c_Source);
    Store(Record(pOptions).T6Prefix, value);
}

void PSUPrefix(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    VEX_ASSERT(pOptions, c_Source);
    Store(Record(pOptions).PSUPrefix, value);
}

void FailsafeSSID(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    VEX_ASSERT(pOptions, c_Source);
    Store(Record(pOptions).FailsafeSSID, value);
}

void FailsafeKey(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    VEX_ASSERT(pOptions, c_Source);
    Store(Record(pOptions).FailsafeKey, value);
}

void CheckCfg(VexOptions::BaseOpts_t* pOptions, const char*)
{
    VEX_ASSERT(pOptions, c_Source);
    Record(pOptions).CheckCfg = true;
}

const VexOptions::OptionDefinition_t OptionTable[c_OptionCount] = {
    {"h", "help", nullptr, "Display This Text", Help, nullptr},
    {"e", "ethif", "Interface", "The Wired Interface to use", ethif, "eth1"},
    {"v", nullptr, nullptr, "Verbose", verbose, nullptr},
    {"d", nullptr, nullptr, "Display Set Options", DispOpts, nullptr},
    {"n", "no-detach", nullptr, "Do Not Daemonise", NoDetach, nullptr},
    {"p", "pid", "pid-file", "Where to put a PID file", PIDFile, nullptr},
    {nullptr, "rbi", "Init File", "Where the Init file for the bridging service is", RBInit,
     "/etc/init.d/Skerrylink"},
    {nullptr, "wlCfg", "wlCfg", "The name of the wireless interface in the cfg file", wlanCfgName,
     "@wifi-iface[0]"},
    {nullptr, "T6Prefix", "T6 Prefix", "SSID Prefix for the radar's T6 SSID", T6Prefix, "Kelvara_T6_"},
    {nullptr, "PSUPrefix", "PSU Prefix", "SSID Prefix used by radars that don't know their TLA S/N", PSUPrefix,
     "Kelvara_PSU_"},
    {nullptr, "FailsafeSSID", "SSID", "Failsafe SSID", FailsafeSSID, "Tdcdvwl_Hjgsrvxp"},
    {nullptr, "FailsafeKey", "Key", "Failsafe Key", FailsafeKey, "Rjopxk_Wqqcpbqgg"},
    {nullptr, "CheckCfg", nullptr, "Check Cfg Settings and exit", CheckCfg, nullptr},
};

} // namespace ManagerOptions
