#ifndef COMMON_NETWORK_ISOCKETMASTER_H
#define COMMON_NETWORK_ISOCKETMASTER_H

#include "NetworkTypes.h"

#include <cstdint>

// The UDP multiplexer both daemons do all their networking through. Single
// threaded: handlers run inside ProcessSockets on the caller's thread and may
// call SendTo and GetUDPSocket from there.
class ISocketMaster
{
public:
    enum : uint32_t
    {
        e_Socket_Tx = 1,
        e_Socket_Rx = 2,
    };

    class IRxHandler
    {
    public:
        virtual ~IRxHandler() = default;
        // Called once for each dispatched datagram. Datagram is valid only
        // during the call. The result is ignored by the socket master.
        virtual bool OnRx(Datagram_t& Datagram) = 0;
    };

    virtual ~ISocketMaster() = default;

    // The socket for (Interface.Address, Bind), opened on first request. Each
    // request that returns a socket is one use of it, and the socket stays
    // open until every use is given back with ReleaseUDPSocket (a program
    // that never gives any back keeps its sockets for the life of the socket
    // master). Roles (e_Socket_Tx, e_Socket_Rx) are added to it, never
    // removed while it is open. pHandler (not owned, may be null) is used only
    // with e_Socket_Rx and replaces an earlier handler. Returns -1 when the
    // socket cannot be bound.
    virtual int GetUDPSocket(IFDetails_t Interface, IPEndpoint_t Bind, uint32_t Roles, IRxHandler* pHandler) = 0;

    // Gives back one use of Socket. At the last one the socket is closed and
    // forgotten with its handler and roles, and datagrams from its endpoint
    // are no longer taken for the program's own; a later request for the
    // same endpoint opens a new socket. Nothing is read from it any more,
    // also within the ProcessSockets call running when it is given back.
    // False for a socket that this socket master does not hold.
    virtual bool ReleaseUDPSocket(int Socket) = 0;

    // Waits up to TimeoutSeconds (0: without limit) for datagrams on the
    // receive sockets and hands them to their handlers, each socket's in the
    // order they arrived; the program's own transmissions are never handed on.
    // Datagrams are delivered whole. Reads never block, and at most 100
    // datagrams of one socket are read per call; the rest stay queued, unread,
    // for the next call. Datagrams passed to Forward have all been sent when
    // it returns.
    virtual void ProcessSockets(int TimeoutSeconds) = 0;

    // Sends Datagram.Data to Datagram.To through Socket. False when
    // Datagram.Valid is false or not every byte was sent.
    virtual bool SendTo(int Socket, Datagram_t& Datagram) = 0;

    // Sends Datagram as SendTo does, for a handler relaying the datagram its
    // OnRx was handed: the socket master may hold it until the handler has
    // returned and send it together with the others that handlers relay
    // through Socket before ProcessSockets moves on to the next socket. It
    // goes to Datagram.To as it is at this call; the caller must not change
    // Datagram.Data afterwards. Any other datagram is sent at once. A
    // datagram with Valid false is not sent; failures are not reported, since
    // nothing may be known of them yet.
    virtual void Forward(int Socket, Datagram_t& Datagram) = 0;

    // Switches on multicast loopback; false for an unknown socket or one
    // without the transmit role.
    virtual bool SetTxLoopback(int Socket) = 0;

    // Detaches pHandler from every socket that delivers to it. The sockets
    // stay open while they have uses; what they receive without a handler is
    // read and dropped.
    virtual void Deregister(IRxHandler* pHandler) = 0;
};

#endif
