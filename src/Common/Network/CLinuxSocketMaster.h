#ifndef COMMON_NETWORK_CLINUXSOCKETMASTER_H
#define COMMON_NETWORK_CLINUXSOCKETMASTER_H

#include "CSocketMaster.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct epoll_event;
struct mmsghdr;
struct sockaddr_in;
struct iovec;

// The socket master on Linux: IPv4 UDP sockets, multicast membership and
// interface selection, and a wait for readable sockets. Datagrams are received
// whole, up to the largest UDP payload IPv4 can carry. Where datagrams queue,
// one system call reads a socket's waiting datagrams and one sends what a
// pass relays through a socket; the wait keeps its registration of the
// receive sockets from pass to pass.
//
// Its sockets are not inherited by the programs the daemons run. Destroying
// it closes every socket it opened. Throws std::bad_alloc when the receive
// area cannot be had.
class CLinuxSocketMaster : public CSocketMaster
{
public:
    explicit CLinuxSocketMaster(int Verbosity);
    ~CLinuxSocketMaster() override;

protected:
    int CreateSocket() override;
    bool BindSocket(int Socket, uint32_t Address, uint16_t Port) override;
    void CloseSocket(int Socket) override;
    bool JoinGroup(int Socket, uint32_t InterfaceAddress, uint32_t GroupAddress) override;
    bool SetMulticastIF(int Socket, uint32_t InterfaceAddress) override;
    bool WaitForSockets(std::vector<int>& Sockets, int TimeoutSeconds) override;
    bool ReceiveFrom(int Socket, Datagram_t& Datagram) override;
    bool SendDatagram(int Socket, const Datagram_t& Datagram) override;
    bool EnableTxLoopback(int Socket) override;
    bool SetReuseAddr(int Socket) override;
    int ReceiveBatch(int Socket, Datagram_t* pDatagrams, int Count) override;
    int SendBatch(int Socket, const Datagram_t* const* ppDatagrams, int Count) override;
    // Keeps the system's default receive queue.
    bool PrepareToReceive(int Socket) override;

private:
    bool Watch(const std::vector<int>& Sockets);
    uint8_t* Slot(int Index) const;
    void ReleaseSlot(int Index, size_t Used);

    std::vector<int> m_OpenSockets;
    // Every datagram lands in a slot of this area first, one slot per
    // datagram of a batch, each large enough for any datagram. Only the pages
    // a datagram touches take memory.
    uint8_t* m_pReceiveArea = nullptr;
    int m_Epoll = -1;
    // The sockets registered with m_Epoll, in ascending order.
    std::vector<int> m_Watched;
    std::vector<epoll_event> m_Events;
    // One header per slot, pointing at it and at its source address, set
    // up once: a pass that finds one datagram should not pay for a hundred.
    std::vector<mmsghdr> m_RxMessages;
    std::vector<iovec> m_RxVectors;
    std::vector<sockaddr_in> m_RxSources;
    // How many headers the last read filled.
    int m_RxFilled = 0;
    std::vector<mmsghdr> m_TxMessages;
    std::vector<iovec> m_TxVectors;
    std::vector<sockaddr_in> m_TxDestinations;
};

#endif
