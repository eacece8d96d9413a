#ifndef TESTS_FAKES_CFAKEMONOTONICCLOCK_H
#define TESTS_FAKES_CFAKEMONOTONICCLOCK_H

#include "IMonotonicClock.h"

#include <cstdint>

// A clock that stands still until the test sets Now.
class CFakeMonotonicClock : public IMonotonicClock
{
public:
    uint32_t GetTimeMs() override { return Now; }

    uint32_t Now = 0;
};

#endif
