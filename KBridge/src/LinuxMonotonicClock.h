#ifndef KBRIDGE_LINUXMONOTONICCLOCK_H
#define KBRIDGE_LINUXMONOTONICCLOCK_H

#include "IMonotonicClock.h"

#include <cstdint>

// Counts on the system's monotonic clock, which a change of the wall-clock
// time (an NTP step at boot, a manual date) does not move: such a step must
// not make every radar look silent or fresh.
class CLinuxMonotonicClock : public IMonotonicClock
{
public:
    uint32_t GetTimeMs() override;

private:
    bool m_bStarted = false;
    int64_t m_StartMs = 0;
};

#endif
