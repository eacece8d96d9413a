#ifndef T6MANAGER_MANAGERSTARTUP_H
#define T6MANAGER_MANAGERSTARTUP_H

#include "IDaemonHost.h"
#include "NetworkTypes.h"
#include "Options.h"

#include <functional>
#include <ostream>

// The manager's own steps in its start-up; main fills them with the Linux
// devices, the configuration manager and the manager object.
struct ManagerSteps_t
{
    // Brings up the I2C bus and the configuration manager, which bootstraps
    // the data store. Runs once the system log is open.
    std::function<void(Options_t& Options)> Configure;
    // The one-shot configuration check; its result is the exit status.
    std::function<int()> CheckConfiguration;
    // Builds the manager on the wired interface and runs it. Returns only
    // when the manager cannot run, with the exit status.
    std::function<int(Options_t& Options, const IFDetails_t& Wired)> Run;
};

// The manager daemon's start-up, in this order: the command line into Options
// (a record with its initial values, which must outlive the manager); the
// usage text (to standard output, and return 0) if it cannot be read or asks
// for help; the settings block on Out if asked for or verbose; detaching
// (which sets the verbosity to 0) unless told not to; the system log;
// Configure; with the option "CheckCfg", CheckConfiguration, whose result is
// returned with no PID file written and no address waited for; the PID file;
// waiting, a second at a time and without end, for an IPv4 address on the
// wired interface; then Run, whose result is returned.
int RunManagerStartup(int argc, const char** argv, Options_t& Options, IDaemonHost& Host, std::ostream& Out,
                      const ManagerSteps_t& Steps);

#endif
