/*
 * Adapts the bridge to the shared daemon start-up by filling a DaemonSteps_t with its option
 * table, settings printer, the interfaces whose addresses are awaited, and the final run step.
 */
#include "BridgeStartup.h"

#include "DaemonStartup.h"

int RunBridgeStartup(int argc, const char** argv, BridgeOptions_t& Options, IDaemonHost& Host, std::ostream& Out,
                     const BridgeRunner_t& Run)
{
    DaemonSteps_t<BridgeOptions_t> Steps;
    Steps.pOptionTable = BridgeOptions::OptionTable;
    Steps.OptionCount = BridgeOptions::c_OptionCount;
    Steps.PrintSettings = BridgeOptions::PrintSettings;
    // Details in the run step follows this order, so Details[0] is the wired interface and
    // Details[1] the wireless one, matching Run's parameters.
    Steps.Addresses = {{&BridgeOptions_t::EthIf, "Eth Addr: "}, {&BridgeOptions_t::WlanIf, "wless Addr: "}};
    Steps.Run = [&Host, &Run](BridgeOptions_t& Running, const std::vector<IFDetails_t>& Details)
    {
        Host.Log().Log(ISystemLog::e_Log_Info, "Signal Strength Script: \"%s\"", Running.StationFile.c_str());
        return Run(Running, Details[0], Details[1]);
    };
    return RunDaemonStartup(argc, argv, Options, Host, Out, Steps);
}
