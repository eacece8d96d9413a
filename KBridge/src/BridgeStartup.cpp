#include "BridgeStartup.h"

#include "AddressText.h"
#include "VexOptions.h"

namespace
{
IFDetails_t WaitForAddress(IDaemonHost& Host, const std::string& Interface)
{
    IFDetails_t Details;
    while (!Host.GetInterfaceAddress(Interface, Details))
    {
        Host.Sleep(1);
    }
    return Details;
}

void ReportAddress(IDaemonHost& Host, std::ostream& Out, const BridgeOptions_t& Options, const char* Label,
                   const std::string& Interface, const IFDetails_t& Details)
{
    const std::string Address = DottedAddress(Details.Address);
    if (Options.Verbose > 0)
    {
        Out << Label << Address << std::endl;
    }
    Host.Log().Log(ISystemLog::e_Log_Info, "if %s has address %s", Interface.c_str(), Address.c_str());
}
} // namespace

int RunBridgeStartup(int argc, const char** argv, IDaemonHost& Host, std::ostream& Out, const BridgeRunner_t& Run)
{
    BridgeOptions_t Options;
    if (!VexOptions::ProcessOptions(argc, argv, BridgeOptions::OptionTable, BridgeOptions::c_OptionCount, &Options) ||
        Options.Help)
    {
        VexOptions::PrintUsage(BridgeOptions::OptionTable, BridgeOptions::c_OptionCount, Options.ProgramName);
        return 0;
    }

    if (Options.DispOpts || Options.Verbose > 0)
    {
        BridgeOptions::PrintSettings(Out, Options);
    }

    if (Options.Detach)
    {
        Options.Verbose = 0;
        Host.Detach();
    }

    Host.OpenLog();
    ISystemLog& Log = Host.Log();

    Options.PID = Host.GetPid();
    if (!Options.PIDFile.empty())
    {
        if (Host.WritePidFile(Options.PIDFile, Options.PID))
        {
            Log.Log(ISystemLog::e_Log_Info, "PID %i Logged to file %s", Options.PID, Options.PIDFile.c_str());
        }
        else
        {
            Log.Log(ISystemLog::e_Log_Error, "PID %i could not be written to file %s", Options.PID,
                    Options.PIDFile.c_str());
        }
    }

    const IFDetails_t Wired = WaitForAddress(Host, Options.EthIf);
    ReportAddress(Host, Out, Options, "Eth Addr: ", Options.EthIf, Wired);
    const IFDetails_t Wireless = WaitForAddress(Host, Options.WlanIf);
    ReportAddress(Host, Out, Options, "wless Addr: ", Options.WlanIf, Wireless);

    Log.Log(ISystemLog::e_Log_Info, "Signal Strength Script: \"%s\"", Options.StationFile.c_str());

    return Run(Options, Wired, Wireless);
}
