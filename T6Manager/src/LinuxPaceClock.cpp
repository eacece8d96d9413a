/*
 * Milliseconds of the steady clock, cut to 32 bits, so the count wraps every 2^32 ms, about 49.7
 * days.
 */
#include "LinuxPaceClock.h"

#include <chrono>

uint32_t CLinuxPaceClock::GetTimeMs()
{
    const auto Since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Since).count());
}
