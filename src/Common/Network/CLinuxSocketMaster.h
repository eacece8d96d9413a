#ifndef COMMON_NETWORK_CLINUXSOCKETMASTER_H
#define COMMON_NETWORK_CLINUXSOCKETMASTER_H

#include "CSocketMaster.h"

#include <cstdint>
#include <set>
#include <vector>

struct pollfd;

// The socket master on Linux: IPv4 UDP sockets, multicast membership and
// interface selection, and a wait for readable sockets. Datagrams are received
// whole, up to the largest UDP payload IPv4 can carry.
//
// Its sockets are not inherited by the programs the daemons run. Destroying
// it closes every socket it opened.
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
    bool WaitForSockets(std::set<int>& Sockets, int TimeoutSeconds) override;
    bool ReceiveFrom(int Socket, Datagram_t& Datagram) override;
    bool SendDatagram(int Socket, const Datagram_t& Datagram) override;
    bool EnableTxLoopback(int Socket) override;
    bool SetReuseAddr(int Socket) override;
    // Keeps the system's default receive queue.
    bool PrepareToReceive(int Socket) override;

private:
    std::vector<int> m_OpenSockets;
    // Every datagram lands here first, so that Datagram_t::Data never has to
    // be grown to the largest possible size (and zero-filled) per datagram.
    std::vector<uint8_t> m_ReceiveBuffer;
    std::vector<pollfd> m_PollSet;
};

#endif
