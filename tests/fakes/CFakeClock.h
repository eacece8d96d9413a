#ifndef TESTS_FAKES_CFAKECLOCK_H
#define TESTS_FAKES_CFAKECLOCK_H

#include "IClock.h"

#include <cstdint>

// A clock that stands still until the test sets Now.
class CFakeClock : public IClock
{
public:
    uint32_t GetTimeMs() override { return Now; }

    uint32_t Now = 0;
};

#endif
