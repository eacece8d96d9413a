#ifndef T6MANAGER_LINUXTIMEOFDAYCLOCK_H
#define T6MANAGER_LINUXTIMEOFDAYCLOCK_H

#include "ITimeOfDayClock.h"

// The system's time of day (gettimeofday).
class CLinuxTimeOfDayClock : public ITimeOfDayClock
{
public:
    TimeOfDay_t Now() override;
};

#endif
