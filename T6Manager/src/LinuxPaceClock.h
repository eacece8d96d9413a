#ifndef T6MANAGER_LINUXPACECLOCK_H
#define T6MANAGER_LINUXPACECLOCK_H

#include "PacedNVMDevice.h"

// The process's steady clock, which the setting of the time of day does not
// move.
class CLinuxPaceClock : public CPacedNVMDevice::IClock
{
public:
    uint32_t GetTimeMs() override;
};

#endif
