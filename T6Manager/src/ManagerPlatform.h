#ifndef T6MANAGER_MANAGERPLATFORM_H
#define T6MANAGER_MANAGERPLATFORM_H

#include "IShell.h"
#include "ISystemLog.h"
#include "PacedNVMDevice.h"

#include <memory>

// What the configuration manager and the store under it need from the
// system: the Linux pieces in the daemon, fakes in tests. The daemon keeps
// the record for the life of the process and lends its members.
struct ManagerPlatform_t
{
    // Every command and every wait of the manager.
    std::unique_ptr<IShell> pShell;
    std::unique_ptr<ISystemLog> pLog;
    // Paces the store's retries of writes that its device refuses.
    std::unique_ptr<CPacedNVMDevice::IClock> pStoreClock;
};

// The daemon's platform: the system shell, the system log (as the process
// opened it) and the process's steady clock.
ManagerPlatform_t MakeLinuxManagerPlatform();

#endif
