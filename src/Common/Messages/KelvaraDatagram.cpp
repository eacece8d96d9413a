/*
 * Copies a message's wire form into a datagram for one endpoint, and sends that datagram through
 * the socket master.
 */
#include "KelvaraDatagram.h"

Datagram_t MakeKelvaraDatagram(const IKelvaraMessage& Message, const IPEndpoint_t& To)
{
    Datagram_t Datagram;
    Datagram.Valid = Message.IsValid();
    Datagram.Data.assign(Message.GetData(), Message.GetData() + Message.GetSize());
    Datagram.To = To;
    return Datagram;
}

bool SendKelvaraMessage(ISocketMaster& SocketMaster, int Socket, const IKelvaraMessage& Message, const IPEndpoint_t& To)
{
    Datagram_t Datagram = MakeKelvaraDatagram(Message, To);
    // The bytes are copied even for an invalid message, and this check keeps that datagram off the
    // socket.
    if (!Datagram.Valid)
        return false;
    return SocketMaster.SendTo(Socket, Datagram);
}
