#include "CLinuxSocketMaster.h"

#include <algorithm>
#include <climits>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// The largest IPv4 packet: any UDP payload fits, so nothing is ever cut.
constexpr size_t c_ReceiveBufferSize = 65535;
// Room reserved for a pass's datagrams when the first one is an ordinary
// one; a larger datagram reserves the full size once.
constexpr size_t c_CommonDatagramCapacity = 2048;

sockaddr_in MakeAddress(uint32_t Address, uint16_t Port)
{
    sockaddr_in SocketAddress{};
    SocketAddress.sin_family = AF_INET;
    SocketAddress.sin_addr.s_addr = htonl(Address);
    SocketAddress.sin_port = htons(Port);
    return SocketAddress;
}

bool SetIntOption(int Socket, int Level, int Option, int Value)
{
    return setsockopt(Socket, Level, Option, &Value, sizeof(Value)) == 0;
}
} // namespace

CLinuxSocketMaster::CLinuxSocketMaster(int Verbosity)
    : CSocketMaster(Verbosity), m_ReceiveBuffer(c_ReceiveBufferSize)
{
}

CLinuxSocketMaster::~CLinuxSocketMaster()
{
    for (int Socket : m_OpenSockets)
    {
        close(Socket);
    }
}

int CLinuxSocketMaster::CreateSocket()
{
    // A shell command (or a daemon started by one) would otherwise hold the
    // socket open after it has been released here.
    const int Socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Socket >= 0)
    {
        m_OpenSockets.push_back(Socket);
    }
    return Socket;
}

bool CLinuxSocketMaster::BindSocket(int Socket, uint32_t Address, uint16_t Port)
{
    const sockaddr_in SocketAddress = MakeAddress(Address, Port);
    return bind(Socket, reinterpret_cast<const sockaddr*>(&SocketAddress), sizeof(SocketAddress)) == 0;
}

void CLinuxSocketMaster::CloseSocket(int Socket)
{
    const auto Open = std::find(m_OpenSockets.begin(), m_OpenSockets.end(), Socket);
    if (Open != m_OpenSockets.end())
    {
        m_OpenSockets.erase(Open);
        close(Socket);
    }
}

bool CLinuxSocketMaster::JoinGroup(int Socket, uint32_t InterfaceAddress, uint32_t GroupAddress)
{
    ip_mreqn Request{};
    Request.imr_multiaddr.s_addr = htonl(GroupAddress);
    Request.imr_address.s_addr = htonl(InterfaceAddress);
    Request.imr_ifindex = 0;
    return setsockopt(Socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &Request, sizeof(Request)) == 0;
}

bool CLinuxSocketMaster::SetMulticastIF(int Socket, uint32_t InterfaceAddress)
{
    in_addr Interface{};
    Interface.s_addr = htonl(InterfaceAddress);
    return setsockopt(Socket, IPPROTO_IP, IP_MULTICAST_IF, &Interface, sizeof(Interface)) == 0;
}

bool CLinuxSocketMaster::WaitForSockets(std::set<int>& Sockets, int TimeoutSeconds)
{
    // poll rather than select: a descriptor above FD_SETSIZE would make
    // select write outside its set.
    m_PollSet.clear();
    for (int Socket : Sockets)
    {
        pollfd Entry{};
        Entry.fd = Socket;
        Entry.events = POLLIN;
        m_PollSet.push_back(Entry);
    }

    int TimeoutMs = -1;
    if (TimeoutSeconds < 0)
    {
        TimeoutMs = 0;
    }
    else if (TimeoutSeconds > 0)
    {
        TimeoutMs = TimeoutSeconds > INT_MAX / 1000 ? INT_MAX : TimeoutSeconds * 1000;
    }

    if (poll(m_PollSet.data(), m_PollSet.size(), TimeoutMs) <= 0)
    {
        return false;
    }

    // A pending error counts as readable, as it would for select: the read
    // collects the error and ends that socket's pass.
    std::set<int> Readable;
    for (const pollfd& Entry : m_PollSet)
    {
        if ((Entry.revents & (POLLIN | POLLERR | POLLHUP)) != 0)
        {
            Readable.insert(Entry.fd);
        }
    }
    if (Readable.empty())
    {
        return false;
    }
    Sockets.swap(Readable);
    return true;
}

bool CLinuxSocketMaster::ReceiveFrom(int Socket, Datagram_t& Datagram)
{
    sockaddr_in Source{};
    socklen_t SourceLength = sizeof(Source);
    const ssize_t Length = recvfrom(Socket, m_ReceiveBuffer.data(), m_ReceiveBuffer.size(), MSG_DONTWAIT,
                                    reinterpret_cast<sockaddr*>(&Source), &SourceLength);
    if (Length < 1 || SourceLength > sizeof(Source))
    {
        return false;
    }

    const size_t Received = static_cast<size_t>(Length);
    std::vector<uint8_t>& Data = Datagram.Data;
    if (Data.capacity() < Received)
    {
        Data.reserve(Received <= c_CommonDatagramCapacity ? c_CommonDatagramCapacity : c_ReceiveBufferSize);
    }
    Data.assign(m_ReceiveBuffer.begin(), m_ReceiveBuffer.begin() + Length);

    if (Source.sin_family == AF_INET)
    {
        Datagram.From.Address = ntohl(Source.sin_addr.s_addr);
        Datagram.From.Port = ntohs(Source.sin_port);
    }
    Datagram.Valid = true;
    return true;
}

bool CLinuxSocketMaster::SendDatagram(int Socket, const Datagram_t& Datagram)
{
    const sockaddr_in Destination = MakeAddress(Datagram.To.Address, Datagram.To.Port);
    const ssize_t Sent = sendto(Socket, Datagram.Data.data(), Datagram.Data.size(), 0,
                                reinterpret_cast<const sockaddr*>(&Destination), sizeof(Destination));
    return Sent >= 0 && static_cast<size_t>(Sent) == Datagram.Data.size();
}

bool CLinuxSocketMaster::EnableTxLoopback(int Socket)
{
    return SetIntOption(Socket, IPPROTO_IP, IP_MULTICAST_LOOP, 1);
}

bool CLinuxSocketMaster::SetReuseAddr(int Socket)
{
    return SetIntOption(Socket, SOL_SOCKET, SO_REUSEADDR, 1);
}

bool CLinuxSocketMaster::PrepareToReceive(int /*Socket*/)
{
    return true;
}
