/*
 * Defines the bridge's command-line table and its two bridge-specific handlers, plus the settings
 * printout. The other rows and handlers are DaemonOptions templates instantiated for
 * BridgeOptions_t. Each handler gets the record through DaemonOptions::Record and writes one
 * field.
 */
#include "BridgeOptions.h"

#include <cstdlib>

namespace BridgeOptions
{

void KelvaraNotifyPort(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    BridgeOptions_t& Options = DaemonOptions::Record<BridgeOptions_t>(pOptions);
    // strtol rather than atoi: atoi's result is undefined for a number out of
    // int's range, and the port keeps the low 16 bits of whatever was given.
    const long long Port = std::strtoll(value, nullptr, 10);
    // Example: "-1" becomes all ones as unsigned and masks to 65535. A number too large for long
    // long is clamped by strtoll to its maximum, whose low 16 bits are also 65535.
    Options.NotifyPort = static_cast<uint16_t>(static_cast<unsigned long long>(Port) & 0xFFFFu);
}

void StationFile(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    DaemonOptions::Record<BridgeOptions_t>(pOptions).StationFile = value;
}

// The nine rows must match c_OptionCount. The wireless row defaults to "wlan0", while the
// notify-port row has no short name and no default.
const VexOptions::OptionDefinition_t OptionTable[c_OptionCount] = {
    DaemonOptions::c_HelpRow<BridgeOptions_t>,
    {"w", "wlessif", "Interface", "The Wireless Interface to use", wlanif, "wlan0"},
    DaemonOptions::c_EthIfRow<BridgeOptions_t>,
    DaemonOptions::c_VerboseRow<BridgeOptions_t>,
    DaemonOptions::c_DispOptsRow<BridgeOptions_t>,
    DaemonOptions::c_NoDetachRow<BridgeOptions_t>,
    DaemonOptions::c_PIDFileRow<BridgeOptions_t>,
    {nullptr, "KelvaraNotifyPort", "Port", "Where to send news of a kelvara's existence", KelvaraNotifyPort, nullptr},
    {"s", "StationFile", "file", "File should contain format compatible with iw station dump output", StationFile,
     nullptr},
};

void PrintSettings(std::ostream& Out, const BridgeOptions_t& Options)
{
    Out << "wless IF: " << Options.WlanIf << std::endl;
    Out << "wired IF: " << Options.EthIf << std::endl;
    Out << " verbose: " << Options.Verbose << std::endl;
    Out << "  Daemon? " << (Options.Detach ? "Yes" : "No") << std::endl;
    Out << "PID file: " << Options.PIDFile << std::endl;
    Out << "  KNPort: " << Options.NotifyPort << std::endl;
}

} // namespace BridgeOptions
