#ifndef COMMON_MESSAGES_KELVARADATAGRAM_H
#define COMMON_MESSAGES_KELVARADATAGRAM_H

#include "IKelvaraMessage.h"
#include "ISocketMaster.h"
#include "NetworkTypes.h"

// A datagram carrying Message's wire form to To. Its Valid is the message's
// IsValid(), so a message its sender has not marked valid, or whose fields
// break its type's rules, is never sent.
Datagram_t MakeKelvaraDatagram(const IKelvaraMessage& Message, const IPEndpoint_t& To);

// Sends Message to To through Socket. False when the message is not valid
// (nothing is sent) or the socket master reports that the send failed.
bool SendKelvaraMessage(ISocketMaster& SocketMaster, int Socket, const IKelvaraMessage& Message,
                        const IPEndpoint_t& To);

#endif
