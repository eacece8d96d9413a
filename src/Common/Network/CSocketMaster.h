#ifndef COMMON_NETWORK_CSOCKETMASTER_H
#define COMMON_NETWORK_CSOCKETMASTER_H

#include "ISocketMaster.h"

#include <cstdint>
#include <set>
#include <vector>

// The portable half of the socket master: socket records, roles, own-endpoint
// filtering and dispatch. Everything that touches the operating system goes
// through the primitives below: those that a platform class implements, and
// two batch primitives built on them that a platform may implement with fewer
// system calls.
//
// Diagnostics go to standard output, gated by the verbosity level given at
// construction (0: silent).
class CSocketMaster : public ISocketMaster
{
public:
    // At most this many datagrams of one socket are read in one pass of
    // ProcessSockets; the rest stay queued for the next pass.
    static constexpr int c_MaxReadsPerPass = 100;

    explicit CSocketMaster(int Verbosity);
    ~CSocketMaster() override = default;

    CSocketMaster(const CSocketMaster&) = delete;
    CSocketMaster& operator=(const CSocketMaster&) = delete;

    int GetUDPSocket(IFDetails_t Interface, IPEndpoint_t Bind, uint32_t Roles, IRxHandler* pHandler) override;
    bool ReleaseUDPSocket(int Socket) override;
    void ProcessSockets(int TimeoutSeconds) override;
    bool SendTo(int Socket, Datagram_t& Datagram) override;
    void Forward(int Socket, Datagram_t& Datagram) override;
    bool SetTxLoopback(int Socket) override;
    void Deregister(IRxHandler* pHandler) override;

protected:
    // The primitives. Addresses and ports are host-order numbers; "true" means
    // the operating system did what was asked.

    // A new IPv4 UDP socket; negative on failure.
    virtual int CreateSocket() = 0;
    virtual bool BindSocket(int Socket, uint32_t Address, uint16_t Port) = 0;
    virtual void CloseSocket(int Socket) = 0;
    // Joins GroupAddress on the interface that owns InterfaceAddress.
    virtual bool JoinGroup(int Socket, uint32_t InterfaceAddress, uint32_t GroupAddress) = 0;
    // Sends the socket's multicast through the interface that owns
    // InterfaceAddress.
    virtual bool SetMulticastIF(int Socket, uint32_t InterfaceAddress) = 0;
    // Waits until at least one socket of Sockets (in ascending order) is
    // readable, at most TimeoutSeconds whole seconds (0: without limit;
    // negative: no wait). True: Sockets is reduced to the readable ones, in
    // the same order. False (timeout, error): Sockets is unchanged.
    virtual bool WaitForSockets(std::vector<int>& Sockets, int TimeoutSeconds) = 0;
    // Reads one waiting datagram without blocking, whole, into Datagram: Data
    // becomes the payload, From the source, Valid true; To is left alone.
    // False when nothing could be read (queue empty, error) or the datagram
    // was empty; that ends the socket's pass.
    virtual bool ReceiveFrom(int Socket, Datagram_t& Datagram) = 0;
    // Sends all of Datagram.Data to Datagram.To; true if every byte went.
    virtual bool SendDatagram(int Socket, const Datagram_t& Datagram) = 0;
    // Multicast sent through the socket is also delivered on this host.
    virtual bool EnableTxLoopback(int Socket) = 0;
    virtual bool SetReuseAddr(int Socket) = 0;
    // The socket is about to be read: called once, when it first gets the
    // receive role, before it joins a group. Until then nothing reads what
    // arrives at it, so a platform may keep its receive queue small.
    virtual bool PrepareToReceive(int Socket) = 0;

    // Reads up to Count waiting datagrams without blocking into
    // pDatagrams[0] to pDatagrams[n - 1], in arrival order, each as
    // ReceiveFrom does; returns n. Fewer than Count ends the socket's pass:
    // the queue ran empty, a read failed, or an empty datagram came (it is
    // dropped; what was read with it is still returned). By default one
    // ReceiveFrom per datagram.
    virtual int ReceiveBatch(int Socket, Datagram_t* pDatagrams, int Count);
    // Sends each of the Count datagrams as SendDatagram does, in order; one
    // that fails does not hold back the rest. Returns how many went whole.
    // By default one SendDatagram per datagram.
    virtual int SendBatch(int Socket, const Datagram_t* const* ppDatagrams, int Count);

private:
    struct SocketRecord_t
    {
        IFDetails_t Interface;
        IPEndpoint_t Bind;
        IRxHandler* RxHandler = nullptr; // not owned
        uint32_t Roles = 0;
        int Socket = -1;
        // Requests not yet given back.
        unsigned Uses = 0;
    };

    SocketRecord_t* FindRecord(int Socket);
    SocketRecord_t* FindRecord(uint32_t InterfaceAddress, const IPEndpoint_t& Bind);
    int OpenSocket(const IFDetails_t& Interface, const IPEndpoint_t& Bind);
    void ReadSocket(int Socket);
    void Dispatch(int Socket, Datagram_t& Datagram);
    bool IsBeingDispatched(const Datagram_t& Datagram) const;
    void SendForwarded();
    void PrintSend(int Socket, const Datagram_t& Datagram) const;

    struct Forwarded_t
    {
        int Socket;
        Datagram_t* pDatagram; // a slot of m_Batch
        IPEndpoint_t To;       // its destination when it was forwarded
    };

    const int m_Verbosity;
    std::vector<SocketRecord_t> m_Sockets;
    std::set<IPEndpoint_t> m_OwnEndpoints;
    // The datagrams of one socket's pass, kept from pass to pass so that
    // their buffers are allocated once, not per datagram.
    std::vector<Datagram_t> m_Batch;
    // How many slots of m_Batch the current pass is handing to handlers; 0
    // outside dispatch.
    int m_Dispatching = 0;
    // The socket whose batch is being handed out; -1 once a handler released it.
    int m_DispatchSocket = -1;
    std::vector<Forwarded_t> m_Forwarded;
    std::vector<const Datagram_t*> m_SendList;
    // The receive sockets of a pass, kept so that a pass allocates nothing.
    std::vector<int> m_Readable;
};

#endif
