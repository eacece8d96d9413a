/*
 * Counts milliseconds on the monotonic clock from the first call, which reads 0.
 */
#include "LinuxMonotonicClock.h"

#include <time.h>

uint32_t CLinuxMonotonicClock::GetTimeMs()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    const int64_t NowMs = static_cast<int64_t>(Now.tv_sec) * 1000 + Now.tv_nsec / 1000000;
    if (!m_bStarted)
    {
        m_bStarted = true;
        m_StartMs = NowMs;
    }
    // Wraps after about 49.7 days.
    return static_cast<uint32_t>(static_cast<uint64_t>(NowMs - m_StartMs));
}
