#ifndef TESTS_FAKES_CRECORDINGRXHANDLER_H
#define TESTS_FAKES_CRECORDINGRXHANDLER_H

#include "ISocketMaster.h"

#include <functional>
#include <vector>

// Keeps a copy of every datagram handed to it, then runs an optional hook
// (which may call back into the socket master, as real handlers do).
class CRecordingRxHandler : public ISocketMaster::IRxHandler
{
public:
    bool OnRx(Datagram_t& Datagram) override
    {
        Received.push_back(Datagram);
        if (Hook)
        {
            Hook(Datagram);
        }
        return true;
    }

    std::vector<Datagram_t> Received;
    std::function<void(Datagram_t&)> Hook;
};

#endif
