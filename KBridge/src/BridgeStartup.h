#ifndef KBRIDGE_BRIDGESTARTUP_H
#define KBRIDGE_BRIDGESTARTUP_H

#include "BridgeOptions.h"
#include "IDaemonHost.h"
#include "NetworkTypes.h"

#include <functional>
#include <ostream>

// Runs the bridge once the interfaces are known: builds the bridging process
// from the options and the two interfaces' details, starts it and turns it.
// Returns only when the bridge cannot run, with the exit status.
using BridgeRunner_t =
    std::function<int(const BridgeOptions_t& Options, const IFDetails_t& Wired, const IFDetails_t& Wireless)>;

// The bridge daemon's start-up, in this order: the command line into Options
// (a record with its initial values, which must outlive the bridge); the
// usage text (to standard output, and return 0) if it cannot be read or asks
// for help; the settings block on Out if asked for or verbose; detaching
// (which sets the verbosity to 0) unless told not to; the system log; the PID
// file; waiting, a second at a time and without end, for an IPv4 address on
// the wired and then on the wireless interface; then Run, whose result is
// returned.
int RunBridgeStartup(int argc, const char** argv, BridgeOptions_t& Options, IDaemonHost& Host, std::ostream& Out,
                     const BridgeRunner_t& Run);

#endif
