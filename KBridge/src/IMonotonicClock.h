#ifndef KBRIDGE_IMONOTONICCLOCK_H
#define KBRIDGE_IMONOTONICCLOCK_H

#include <cstdint>

// The bridge's time base for radar timeouts.
class IMonotonicClock
{
public:
    virtual ~IMonotonicClock() = default;

    // Milliseconds since the first call (which returns 0 or close to it),
    // wrapping at 2^32: callers compare times only by unsigned difference.
    virtual uint32_t GetTimeMs() = 0;
};

#endif
