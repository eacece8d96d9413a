#include "BridgePlatform.h"

#include "LinuxBridgeSocketMaster.h"
#include "LinuxClock.h"
#include "LinuxSystemLog.h"

BridgePlatform_t MakeLinuxBridgePlatform(int Verbosity)
{
    BridgePlatform_t Platform;
    Platform.pSocketMaster = std::make_unique<CLinuxBridgeSocketMaster>(Verbosity);
    Platform.pClock = std::make_unique<CLinuxClock>();
    Platform.pLog = std::make_unique<CLinuxSystemLog>();
    Platform.MakeStationMonitor = [](const std::string& StationFile)
    { return std::make_unique<CStationMonitor>(StationFile); };
    return Platform;
}
