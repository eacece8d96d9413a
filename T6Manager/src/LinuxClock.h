#ifndef T6MANAGER_LINUXCLOCK_H
#define T6MANAGER_LINUXCLOCK_H

#include "IClock.h"

// The system's time of day (gettimeofday).
class CLinuxClock : public IClock
{
public:
    TimeOfDay_t Now() override;
};

#endif
