#ifndef COMMON_PLATFORM_DAEMONSTARTUP_H
#define COMMON_PLATFORM_DAEMONSTARTUP_H

#include "IDaemonHost.h"
#include "NetworkTypes.h"
#include "VexOptions.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// An interface that the start-up waits for: the record's field naming it, and
// the label of its address line on Out when verbose.
template <class Options_T>
struct AddressWait_t
{
    std::string Options_T::*Interface;
    const char* Label;
};

// What one daemon brings to the start-up that both daemons run. Options_T
// derives from VexOptions::BaseOpts_t and has the fields Help, Verbose,
// DispOpts, Detach, PIDFile and PID.
template <class Options_T>
struct DaemonSteps_t
{
    // The option table and its row count; not owned, static.
    const VexOptions::OptionDefinition_t* pOptionTable = nullptr;
    size_t OptionCount = 0;
    // Writes the settings block.
    void (*PrintSettings)(std::ostream& Out, const Options_T& Options) = nullptr;
    // Runs once the system log is open and before the PID file is written;
    // an exit status ends the start-up there and is returned. May be empty.
    std::function<std::optional<int>(Options_T& Options)> Prepare;
    // The interfaces waited for, in this order.
    std::vector<AddressWait_t<Options_T>> Addresses;
    // Runs the daemon with the details of Addresses' interfaces, in the same
    // order. Returns only when the daemon cannot run, with the exit status.
    std::function<int(Options_T& Options, const std::vector<IFDetails_t>& Details)> Run;
};

namespace DaemonStartup
{

// Writes the PID file when Path is not empty and logs the outcome: "PID %i
// Logged to file %s", or at error priority "PID %i could not be written to
// file %s".
void RecordPid(IDaemonHost& Host, const std::string& Path, int Pid);

// Asks for Interface's address, a second apart and without end, until it has
// one; then writes Label and the dotted address on Out when Verbose, and logs
// "if %s has address %s".
IFDetails_t WaitForAddress(IDaemonHost& Host, std::ostream& Out, bool Verbose, const std::string& Interface,
                           const char* Label);

} // namespace DaemonStartup

// A daemon's start-up, in this order: the command line into Options (which
// holds its initial values and must outlive the daemon); the usage text (to
// standard output, and return 0) if it cannot be read or asks for help; the
// settings block on Out if asked for or verbose; detaching (which sets the
// verbosity to 0) unless told not to; the system log; Prepare; the process id
// and the PID file; the waits for the addresses; then Run, whose result is
// returned.
template <class Options_T>
int RunDaemonStartup(int argc, const char** argv, Options_T& Options, IDaemonHost& Host, std::ostream& Out,
                     const DaemonSteps_t<Options_T>& Steps)
{
    if (!VexOptions::ProcessOptions(argc, argv, Steps.pOptionTable, Steps.OptionCount, &Options) || Options.Help)
    {
        VexOptions::PrintUsage(Steps.pOptionTable, Steps.OptionCount, Options.ProgramName);
        return 0;
    }

    if (Options.DispOpts || Options.Verbose > 0)
    {
        Steps.PrintSettings(Out, Options);
    }

    if (Options.Detach)
    {
        Options.Verbose = 0;
        Host.Detach();
    }

    Host.OpenLog();

    if (Steps.Prepare)
    {
        if (const std::optional<int> Status = Steps.Prepare(Options))
        {
            return *Status;
        }
    }

    Options.PID = Host.GetPid();
    DaemonStartup::RecordPid(Host, Options.PIDFile, Options.PID);

    std::vector<IFDetails_t> Details;
    for (const AddressWait_t<Options_T>& Wait : Steps.Addresses)
    {
        Details.push_back(
            DaemonStartup::WaitForAddress(Host, Out, Options.Verbose > 0, Options.*Wait.Interface, Wait.Label));
    }

    return Steps.Run(Options, Details);
}

#endif
