/*
 * The manager's time of day from gettimeofday; it jumps whenever the system's clock is set.
 */
#include "LinuxTimeOfDayClock.h"

#include <sys/time.h>

TimeOfDay_t CLinuxTimeOfDayClock::Now()
{
    timeval Now{};
    ::gettimeofday(&Now, nullptr);
    TimeOfDay_t Result;
    Result.Seconds = static_cast<int64_t>(Now.tv_sec);
    Result.Microseconds = static_cast<int64_t>(Now.tv_usec);
    return Result;
}
