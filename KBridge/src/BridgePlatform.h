#ifndef KBRIDGE_BRIDGEPLATFORM_H
#define KBRIDGE_BRIDGEPLATFORM_H

#include "IMonotonicClock.h"
#include "ISocketMaster.h"
#include "ISystemLog.h"
#include "StationMonitor.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// The longest line the bridge writes to its log; a longer one is cut there.
constexpr size_t c_LogLineLimit = 511;

// What the bridging process needs from the system, handed over whole at
// construction: the Linux pieces in the daemon, fakes in tests.
struct BridgePlatform_t
{
    std::unique_ptr<ISocketMaster> pSocketMaster;
    std::unique_ptr<IMonotonicClock> pClock;
    std::unique_ptr<ISystemLog> pLog;
    // One station monitor for each bridged radar's data stream, reading the
    // given station file.
    std::function<std::unique_ptr<CStationMonitor>(const std::string& StationFile)> MakeStationMonitor;
};

#endif
