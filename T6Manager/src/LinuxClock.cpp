/*
 * Reads the system's time of day through gettimeofday, split into seconds and microseconds since
 * the epoch.
 */
#include "LinuxClock.h"

#include <sys/time.h>

TimeOfDay_t CLinuxClock::Now()
{
    timeval Now{};
    ::gettimeofday(&Now, nullptr);
    TimeOfDay_t Result;
    Result.Seconds = static_cast<int64_t>(Now.tv_sec);
    Result.Microseconds = static_cast<int64_t>(Now.tv_usec);
    return Result;
}
