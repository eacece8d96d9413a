#ifndef KBRIDGE_LINUXBRIDGEPLATFORM_H
#define KBRIDGE_LINUXBRIDGEPLATFORM_H

#include "BridgePlatform.h"
#include "IMonotonicClock.h"
#include "StationMonitor.h"

#include <memory>
#include <string>

// The daemon's platform: a CLinuxBridgeSocketMaster with Verbosity, the
// monotonic clock, the system log, and station monitors as
// MakeLinuxStationMonitor makes them, on that clock and printing at Verbosity.
BridgePlatform_t MakeLinuxBridgePlatform(int Verbosity);

// A station monitor reading StationFile and the kernel's ARP table and pinging
// through the system shell; pClock and Verbosity as for CStationMonitor.
std::unique_ptr<CStationMonitor> MakeLinuxStationMonitor(const std::string& StationFile, IMonotonicClock* pClock,
                                                         int Verbosity);

#endif
