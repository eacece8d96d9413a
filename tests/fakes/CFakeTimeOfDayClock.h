#ifndef TESTS_FAKES_CFAKETIMEOFDAYCLOCK_H
#define TESTS_FAKES_CFAKETIMEOFDAYCLOCK_H

#include "ITimeOfDayClock.h"

#include <cstdint>

// A clock that stands still until the test moves it.
class CFakeTimeOfDayClock : public ITimeOfDayClock
{
public:
    TimeOfDay_t Now() override { return Time; }

    // Moves the time by Milliseconds (negative: back), keeping the
    // microseconds within their second.
    void AdvanceMs(int64_t Milliseconds)
    {
        const int64_t Total = Time.Seconds * 1000000 + Time.Microseconds + Milliseconds * 1000;
        Time.Seconds = Total / 1000000;
        Time.Microseconds = Total % 1000000;
    }

    TimeOfDay_t Time;
};

#endif
