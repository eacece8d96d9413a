/*
 * Builds the Linux versions of the bridge's platform services, each owned through the returned
 * struct. It also adds a factory for station monitors that read the given station file and the
 * kernel ARP table through a shell runner.
 */
#include "LinuxBridgePlatform.h"

#include "LinuxBridgeSocketMaster.h"
#include "LinuxMonotonicClock.h"
#include "LinuxShell.h"
#include "LinuxSystemLog.h"

BridgePlatform_t MakeLinuxBridgePlatform(int Verbosity)
{
    BridgePlatform_t Platform;
    Platform.pSocketMaster = std::make_unique<CLinuxBridgeSocketMaster>(Verbosity);
    Platform.pClock = std::make_unique<CLinuxMonotonicClock>();
    Platform.pLog = std::make_unique<CLinuxSystemLog>(c_LogLineLimit);
    // The process keeps the clock for longer than any bridge it builds.
    IMonotonicClock* const pClock = Platform.pClock.get();
    // The lambda keeps a plain pointer to the clock. Every monitor it makes therefore depends on
    // whoever owns Platform.pClock keeping the clock alive.
    Platform.MakeStationMonitor = [pClock, Verbosity](const std::string& StationFile)
    { return MakeLinuxStationMonitor(StationFile, pClock, Verbosity); };
    return Platform;
}

std::unique_ptr<CStationMonitor> MakeLinuxStationMonitor(const std::string& StationFile, IMonotonicClock* pClock,
                                                         int Verbosity)
{
    return std::make_unique<CStationMonitor>(StationFile, "/proc/net/arp", std::make_unique<CLinuxShell>(), pClock,
                                             Verbosity);
}
