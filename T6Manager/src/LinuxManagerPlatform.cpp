/*
 * Builds the daemon's platform record, which owns its system shell, system log and steady pace
 * clock.
 */
#include "ManagerPlatform.h"

#include "LinuxPaceClock.h"
#include "LinuxShell.h"
#include "LinuxSystemLog.h"

ManagerPlatform_t MakeLinuxManagerPlatform()
{
    ManagerPlatform_t Platform;
    Platform.pShell = std::make_unique<CLinuxShell>();
    Platform.pLog = std::make_unique<CLinuxSystemLog>();
    Platform.pStoreClock = std::make_unique<CLinuxPaceClock>();
    return Platform;
}
