/*
 * Fills the option table declared in Options.h. Six rows come ready-made from DaemonOptions for
 * Options_t, and seven rows bind the manager's own option names to the ManagerOptions handlers.
 */
#include "Options.h"

namespace ManagerOptions
{

// The rows must number c_OptionCount: more rows fail to compile, and fewer leave value-initialised
// rows at the end of the array.
const VexOptions::OptionDefinition_t OptionTable[c_OptionCount] = {
    DaemonOptions::c_HelpRow<Options_t>,
    DaemonOptions::c_EthIfRow<Options_t>,
    DaemonOptions::c_VerboseRow<Options_t>,
    DaemonOptions::c_DispOptsRow<Options_t>,
    DaemonOptions::c_NoDetachRow<Options_t>,
    DaemonOptions::c_PIDFileRow<Options_t>,
    {nullptr, "rbi", "Init File", "Where the Init file for the bridging service is", RBInit, "/etc/init.d/Skerrylink"},
    {nullptr, "wlCfg", "wlCfg", "The name of the wireless interface in the cfg file", wlanCfgName, "@wifi-iface[0]"},
    {nullptr, "T6Prefix", "T6 Prefix", "SSID Prefix for the radar's T6 SSID", T6Prefix, "Kelvara_T6_"},
    {nullptr, "PSUPrefix", "PSU Prefix", "SSID Prefix used by radars that don't know their TLA S/N", PSUPrefix,
     "Kelvara_PSU_"},
    {nullptr, "FailsafeSSID", "SSID", "Failsafe SSID", FailsafeSSID, "Tdcdvwl_Hjgsrvxp"},
    {nullptr, "FailsafeKey", "Key", "Failsafe Key", FailsafeKey, "Rjopxk_Wqqcpbqgg"},
    {nullptr, "CheckCfg", nullptr, "Check Cfg Settings and exit", CheckCfg, nullptr},
};

} // namespace ManagerOptions
