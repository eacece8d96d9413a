#ifndef T6MANAGER_ITIMEOFDAYCLOCK_H
#define T6MANAGER_ITIMEOFDAYCLOCK_H

#include <cstdint>

// A time of day: whole seconds since the epoch and the microseconds into the
// current second (0 to 999999).
struct TimeOfDay_t
{
    int64_t Seconds = 0;
    int64_t Microseconds = 0;
};

// The manager's time of day, read to pace its announcements and to tell how
// long ago the bridge last heard a radar.
class ITimeOfDayClock
{
public:
    virtual ~ITimeOfDayClock() = default;

    // The current time of day. It may step backwards or forwards when the
    // system's clock is set; callers cope with both.
    virtual TimeOfDay_t Now() = 0;
};

#endif
