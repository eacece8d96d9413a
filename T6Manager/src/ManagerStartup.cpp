/*
 * Adapts the manager's three steps to the generic daemon start-up, which parses the options,
 * detaches and waits for the address.
 */
#include "ManagerStartup.h"

#include "DaemonStartup.h"
#include "SettingsBlock.h"

int RunManagerStartup(int argc, const char** argv, Options_t& Options, IDaemonHost& Host, std::ostream& Out,
                      const ManagerSteps_t& Steps)
{
    DaemonSteps_t<Options_t> Daemon;
    Daemon.pOptionTable = ManagerOptions::OptionTable;
    Daemon.OptionCount = ManagerOptions::c_OptionCount;
    Daemon.PrintSettings = PrintSettings;
    Daemon.Prepare = [&Steps](Options_t& Running) -> std::optional<int>
    {
        Steps.Configure(Running);
        // A configuration check ends start-up with its own status; nullopt lets start-up go on.
        if (Running.CheckCfg)
        {
            return Steps.CheckConfiguration();
        }
        return std::nullopt;
    };
    // Names only the wired interface, so Details holds that one entry at index 0.
    Daemon.Addresses = {{&Options_t::EthIf, "Eth Addr: "}};
    Daemon.Run = [&Steps](Options_t& Running, const std::vector<IFDetails_t>& Details)
    { return Steps.Run(Running, Details[0]); };
    return RunDaemonStartup(argc, argv, Options, Host, Out, Daemon);
}
