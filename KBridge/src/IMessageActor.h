#ifndef KBRIDGE_IMESSAGEACTOR_H
#define KBRIDGE_IMESSAGEACTOR_H

#include "NetworkTypes.h"

// Looks at every datagram a bridge receives before the bridge relays it.
class IMessageActor
{
public:
    virtual ~IMessageActor() = default;

    // Called once with every received datagram whose Valid is set. The actor
    // may change Data in place (keeping its length) or clear Valid, which
    // stops the bridge from relaying the datagram.
    virtual void ProcessMessage(Datagram_t& Datagram) = 0;
};

#endif
