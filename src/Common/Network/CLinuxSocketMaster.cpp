#include "CLinuxSocketMaster.h"

#include <algorithm>
#include <climits>
#include <new>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Larger than the largest IPv4 packet: any UDP payload fits, so nothing is
// ever cut.
constexpr size_t c_SlotSize = 65536;
constexpr int c_Slots = CSocketMaster::c_MaxReadsPerPass;
// A slot keeps this much of what a large datagram wrote into it; the rest
// is handed back to the system.
constexpr size_t c_KeptSlotBytes = 4096;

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
    : CSocketMaster(Verbosity), m_RxMessages(c_Slots), m_RxVectors(c_Slots), m_RxSources(c_Slots),
      m_TxMessages(c_Slots), m_TxVectors(c_Slots), m_TxDestinations(c_Slots)
{
    // Reserved, not committed: a 64-byte datagram costs one page of its slot.
    void* pArea =
        mmap(nullptr, c_SlotSize * c_Slots, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pArea == MAP_FAILED)
    {
        throw std::bad_alloc();
    }
    m_pReceiveArea = static_cast<uint8_t*>(pArea);

    for (int Index = 0; Index < c_Slots; ++Index)
    {
        m_RxVectors[Index].iov_base = Slot(Index);
        m_RxVectors[Index].iov_len = c_SlotSize;
        msghdr& Header = m_RxMessages[Index].msg_hdr;
        Header.msg_name = &m_RxSources[Index];
        Header.msg_namelen = sizeof(sockaddr_in);
        Header.msg_iov = &m_RxVectors[Index];
        Header.msg_iovlen = 1;
    }
}

CLinuxSocketMaster::~CLinuxSocketMaster()
{
    for (int Socket : m_OpenSockets)
    {
        close(Socket);
    }
    if (m_Epoll >= 0)
    {
        close(m_Epoll);
    }
    munmap(m_pReceiveArea, c_SlotSize * c_Slots);
}

uint8_t* CLinuxSocketMaster::Slot(int Index) const
{
    return m_pReceiveArea + c_SlotSize * static_cast<size_t>(Index);
}

void CLinuxSocketMaster::ReleaseSlot(int Index, size_t Used)
{
    if (Used > c_KeptSlotBytes)
    {
        madvise(Slot(Index) + c_KeptSlotBytes, c_SlotSize - c_KeptSlotBytes, MADV_DONTNEED);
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
        // Before the close: a new socket may get the same number, and must
        // not be taken for one that is registered already.
        const auto Watched = std::find(m_Watched.begin(), m_Watched.end(), Socket);
        if (Watched != m_Watched.end())
        {
            m_Watched.erase(Watched);
            epoll_ctl(m_Epoll, EPOLL_CTL_DEL, Socket, nullptr);
        }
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

bool CLinuxSocketMaster::WaitForSockets(std::vector<int>& Sockets, int TimeoutSeconds)
{
    int TimeoutMs = -1;
    if (TimeoutSeconds < 0)
    {
        TimeoutMs = 0;
    }
    else if (TimeoutSeconds > 0)
    {
        TimeoutMs = TimeoutSeconds > INT_MAX / 1000 ? INT_MAX : TimeoutSeconds * 1000;
    }

    if (!Watch(Sockets))
    {
        return false;
    }
    m_Events.resize(std::max<size_t>(1, m_Watched.size()));
    const int Ready = epoll_wait(m_Epoll, m_Events.data(), static_cast<int>(m_Events.size()), TimeoutMs);
    if (Ready <= 0)
    {
        return false;
    }

    // A pending error counts as readable, as it would for select: the read
    // collects the error and ends that socket's pass.
    const auto IsReadable = [this, Ready](int Socket)
    {
        for (int Index = 0; Index < Ready; ++Index)
        {
            if (m_Events[Index].data.fd == Socket && (m_Events[Index].events & (EPOLLIN | EPOLLERR | EPOLLHUP)) != 0)
            {
                return true;
            }
        }
        return false;
    };
    if (std::none_of(Sockets.begin(), Sockets.end(), IsReadable))
    {
        return false;
    }
    Sockets.erase(
        std::remove_if(Sockets.begin(), Sockets.end(), [&IsReadable](int Socket) { return !IsReadable(Socket); }),
        Sockets.end());
    return true;
}

bool CLinuxSocketMaster::Watch(const std::vector<int>& Sockets)
{
    if (m_Epoll < 0)
    {
        // Created here rather than at construction, so that a failure is
        // one failed wait, tried again at the next.
        m_Epoll = epoll_create1(EPOLL_CLOEXEC);
        if (m_Epoll < 0)
        {
            return false;
        }
    }
    if (Sockets == m_Watched)
    {
        return true;
    }

    for (auto Watched = m_Watched.begin(); Watched != m_Watched.end();)
    {
        if (!std::binary_search(Sockets.begin(), Sockets.end(), *Watched))
        {
            epoll_ctl(m_Epoll, EPOLL_CTL_DEL, *Watched, nullptr);
            Watched = m_Watched.erase(Watched);
        }
        else
        {
            ++Watched;
        }
    }
    for (int Socket : Sockets)
    {
        const auto Place = std::lower_bound(m_Watched.begin(), m_Watched.end(), Socket);
        if (Place != m_Watched.end() && *Place == Socket)
        {
            continue;
        }
        epoll_event Event{};
        Event.events = EPOLLIN;
        Event.data.fd = Socket;
        // One that cannot be registered now is tried again at the next wait.
        if (epoll_ctl(m_Epoll, EPOLL_CTL_ADD, Socket, &Event) == 0)
        {
            m_Watched.insert(Place, Socket);
        }
    }
    return true;
}

bool CLinuxSocketMaster::ReceiveFrom(int Socket, Datagram_t& Datagram)
{
    return ReceiveBatch(Socket, &Datagram, 1) == 1;
}

int CLinuxSocketMaster::ReceiveBatch(int Socket, Datagram_t* pDatagrams, int Count)
{
    Count = std::min(Count, c_Slots);
    // A read changes one field that the next one reads, the source's length,
    // and only in the headers it filled: a pass that found one datagram
    // resets one header, not a hundred.
    for (int Index = 0; Index < m_RxFilled; ++Index)
    {
        m_RxMessages[Index].msg_hdr.msg_namelen = sizeof(sockaddr_in);
    }
    const int Received = Count > 0 ? recvmmsg(Socket, m_RxMessages.data(), Count, MSG_DONTWAIT, nullptr) : 0;
    m_RxFilled = std::max(Received, 0);
    if (Received <= 0)
    {
        return 0;
    }

    // An empty datagram or an odd source ends the pass (the batch is then
    // short), but what came with it has been taken from the queue and is
    // handed on.
    int Kept = 0;
    for (int Index = 0; Index < Received; ++Index)
    {
        const size_t Length = m_RxMessages[Index].msg_len;
        if (Length >= 1 && m_RxMessages[Index].msg_hdr.msg_namelen <= sizeof(sockaddr_in))
        {
            Datagram_t& Datagram = pDatagrams[Kept++];
            Datagram.Data.assign(Slot(Index), Slot(Index) + Length);
            const sockaddr_in& Source = m_RxSources[Index];
            if (Source.sin_family == AF_INET)
            {
                Datagram.From.Address = ntohl(Source.sin_addr.s_addr);
                Datagram.From.Port = ntohs(Source.sin_port);
            }
            Datagram.Valid = true;
        }
        ReleaseSlot(Index, Length);
    }
    return Kept;
}

bool CLinuxSocketMaster::SendDatagram(int Socket, const Datagram_t& Datagram)
{
    const sockaddr_in Destination = MakeAddress(Datagram.To.Address, Datagram.To.Port);
    const ssize_t Sent = sendto(Socket, Datagram.Data.data(), Datagram.Data.size(), 0,
                                reinterpret_cast<const sockaddr*>(&Destination), sizeof(Destination));
    return Sent >= 0 && static_cast<size_t>(Sent) == Datagram.Data.size();
}

int CLinuxSocketMaster::SendBatch(int Socket, const Datagram_t* const* ppDatagrams, int Count)
{
    int Sent = 0;
    int First = 0;
    while (First < Count)
    {
        const int Batch = std::min(Count - First, c_Slots);
        for (int Index = 0; Index < Batch; ++Index)
        {
            const Datagram_t& Datagram = *ppDatagrams[First + Index];
            m_TxDestinations[Index] = MakeAddress(Datagram.To.Address, Datagram.To.Port);
            // sendmmsg does not write through the vector; the cast only
            // meets its type.
            m_TxVectors[Index].iov_base = const_cast<uint8_t*>(Datagram.Data.data());
            m_TxVectors[Index].iov_len = Datagram.Data.size();
            msghdr& Header = m_TxMessages[Index].msg_hdr;
            Header = msghdr{};
            Header.msg_name = &m_TxDestinations[Index];
            Header.msg_namelen = sizeof(sockaddr_in);
            Header.msg_iov = &m_TxVectors[Index];
            Header.msg_iovlen = 1;
        }
        const int Done = sendmmsg(Socket, m_TxMessages.data(), Batch, 0);
        const int Accepted = Done > 0 ? Done : 0;
        for (int Index = 0; Index < Accepted; ++Index)
        {
            Sent += m_TxMessages[Index].msg_len == m_TxVectors[Index].iov_len ? 1 : 0;
        }
        // sendmmsg stops at the first datagram it cannot send: that one is
        // given up, as a single send's failure would be, and the rest go on.
        First += Accepted < Batch ? Accepted + 1 : Batch;
    }
    return Sent;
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
