#ifndef KBRIDGE_BRIDGEENDPOINT_H
#define KBRIDGE_BRIDGEENDPOINT_H

#include "NetworkTypes.h"

// One side of a bridge.
struct BridgeEndpoint_t
{
    // The interface the side's socket lives on.
    IFDetails_t Interface;
    // Where the side's socket is bound. On the receiving side, where the
    // relayed datagrams arrive; a multicast group makes the socket join it
    // on Interface.
    IPEndpoint_t Local;
    // Where relayed datagrams go; used on the transmitting side only (all
    // zero on the receiving side).
    IPEndpoint_t Remote;
};

#endif
