#include "CSocketMaster.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{
// A batch slot keeps a buffer up to this size from one pass to the next.
constexpr size_t c_KeptSlotCapacity = 8192;

bool IsMulticast(uint32_t Address)
{
    return (Address & 0xF0000000u) == 0xE0000000u;
}

const char* Outcome(bool bSuccess)
{
    return bSuccess ? "Success" : "Fail";
}
} // namespace

CSocketMaster::CSocketMaster(int Verbosity) : m_Verbosity(Verbosity), m_Batch(c_MaxReadsPerPass)
{
}

int CSocketMaster::GetUDPSocket(IFDetails_t Interface, IPEndpoint_t Bind, uint32_t Roles, IRxHandler* pHandler)
{
    if (m_Verbosity != 0)
    {
        std::printf("CSocketMaster::GetUDPSocket(0x%x 0x%x:%u D: %u)\n", static_cast<unsigned>(Interface.Address),
                    static_cast<unsigned>(Bind.Address), static_cast<unsigned>(Bind.Port),
                    static_cast<unsigned>(Roles));
    }

    int Result = -1;
    SocketRecord_t* pRecord = FindRecord(Interface.Address, Bind);
    if (pRecord == nullptr && OpenSocket(Interface, Bind) >= 0)
    {
        pRecord = &m_Sockets.back();
    }

    if (pRecord != nullptr)
    {
        Result = pRecord->Socket;
        ++pRecord->Uses;
        const bool bMulticast = IsMulticast(Bind.Address);

        if ((Roles & e_Socket_Rx) != 0 && (pRecord->Roles & e_Socket_Rx) == 0)
        {
            pRecord->Roles |= e_Socket_Rx;
            PrepareToReceive(pRecord->Socket);
            if (bMulticast)
            {
                if (m_Verbosity >= 2)
                {
                    std::printf("Joining Multicast Group\n");
                }
                const bool bJoined = JoinGroup(pRecord->Socket, pRecord->Interface.Address, Bind.Address);
                if (m_Verbosity >= 2)
                {
                    std::printf("MC Group Join: %s\n", Outcome(bJoined));
                }
            }
        }

        if ((Roles & e_Socket_Tx) != 0 && (pRecord->Roles & e_Socket_Tx) == 0)
        {
            pRecord->Roles |= e_Socket_Tx;
            if (bMulticast)
            {
                if (m_Verbosity >= 2)
                {
                    std::printf("Setting Multicast Interface\n");
                }
                const bool bSelected = SetMulticastIF(pRecord->Socket, pRecord->Interface.Address);
                if (m_Verbosity >= 2)
                {
                    // Deliberately the join's label: readers of these logs match on it.
                    std::printf("MC Group Join: %s\n", Outcome(bSelected));
                }
            }
        }

        if ((Roles & e_Socket_Rx) != 0 && pHandler != nullptr)
        {
            pRecord->RxHandler = pHandler;
        }

        if ((Roles & e_Socket_Tx) != 0)
        {
            m_OwnEndpoints.insert(Bind);
        }
    }

    if (m_Verbosity != 0)
    {
        std::printf("CSocketMaster::GetUDPSocket() = %d\n", Result);
    }
    return Result;
}

bool CSocketMaster::ReleaseUDPSocket(int Socket)
{
    if (m_Verbosity != 0)
    {
        std::printf("CSocketMaster::ReleaseUDPSocket(%d)\n", Socket);
    }
    const auto Record = std::find_if(m_Sockets.begin(), m_Sockets.end(),
                                     [Socket](const SocketRecord_t& Entry) { return Entry.Socket == Socket; });
    if (Record == m_Sockets.end())
    {
        return false;
    }
    if (--Record->Uses > 0)
    {
        return true;
    }

    const bool bSent = (Record->Roles & e_Socket_Tx) != 0;
    const IPEndpoint_t Bind = Record->Bind;
    m_Sockets.erase(Record);
    // What was relayed through it in this pass leaves before it closes, not
    // later through a socket that takes over its number.
    SendForwarded();
    if (m_DispatchSocket == Socket)
    {
        m_DispatchSocket = -1;
    }
    CloseSocket(Socket);
    // The same endpoint on another interface may still be sending.
    const bool bStillSent = std::any_of(m_Sockets.begin(), m_Sockets.end(),
                                        [&Bind](const SocketRecord_t& Entry)
                                        { return Entry.Bind == Bind && (Entry.Roles & e_Socket_Tx) != 0; });
    if (bSent && !bStillSent)
    {
        m_OwnEndpoints.erase(Bind);
    }
    return true;
}

int CSocketMaster::OpenSocket(const IFDetails_t& Interface, const IPEndpoint_t& Bind)
{
    const int Socket = CreateSocket();
    if (Socket < 0 && m_Verbosity >= 2)
    {
        std::printf("Socket Failed.\n");
    }
    // Several sockets share a port (a group and a unicast address, or one
    // group on two interfaces). Not checked: a socket that cannot share
    // fails at its bind.
    SetReuseAddr(Socket);
    if (!BindSocket(Socket, Bind.Address, Bind.Port))
    {
        if (m_Verbosity >= 2)
        {
            std::printf("Bind Failed.\n");
        }
        CloseSocket(Socket);
        return -1;
    }

    SocketRecord_t Record;
    Record.Interface = Interface;
    Record.Bind = Bind;
    Record.Socket = Socket;
    m_Sockets.push_back(Record);
    return Socket;
}

void CSocketMaster::ProcessSockets(int TimeoutSeconds)
{
    if (m_Verbosity >= 6)
    {
        std::printf("CSocketMaster::ProcessSockets()\n");
    }

    // A private list: handlers may open sockets while this pass runs; those
    // are first served in the next pass. It is the kept one, taken over for
    // the pass, so that its memory is reused.
    std::vector<int> Readable;
    Readable.swap(m_Readable);
    Readable.clear();
    for (const SocketRecord_t& Record : m_Sockets)
    {
        if ((Record.Roles & e_Socket_Rx) != 0)
        {
            Readable.push_back(Record.Socket);
        }
    }
    std::sort(Readable.begin(), Readable.end());
    if (m_Verbosity >= 4)
    {
        for (int Socket : Readable)
        {
            std::printf("%d ", Socket);
        }
        std::printf("\n");
    }

    if (WaitForSockets(Readable, TimeoutSeconds))
    {
        if (m_Verbosity >= 3)
        {
            std::printf("Select Returned True\n");
        }
        for (int Socket : Readable)
        {
            ReadSocket(Socket);
        }
    }
    m_Readable.swap(Readable);
}

void CSocketMaster::ReadSocket(int Socket)
{
    // Everything the budget allows is read first and then handed on in one
    // go, so that what the handlers relay leaves in one batch as well. The
    // budget is checked before reading: a datagram beyond it stays queued in
    // the system instead of being read and thrown away.
    if (FindRecord(Socket) == nullptr)
    {
        return; // released by a handler earlier in this pass
    }
    const int Read = ReceiveBatch(Socket, m_Batch.data(), c_MaxReadsPerPass);
    m_Dispatching = Read;
    m_DispatchSocket = Socket;
    // A handler that releases this socket ends its pass: the rest of the
    // batch must not reach a socket opened meanwhile under the same number.
    for (int Index = 0; Index < Read && m_DispatchSocket == Socket; ++Index)
    {
        Dispatch(Socket, m_Batch[Index]);
    }
    m_DispatchSocket = -1;
    SendForwarded();
    m_Dispatching = 0;

    // A burst of large datagrams would otherwise keep its memory for good.
    for (int Index = 0; Index < Read; ++Index)
    {
        std::vector<uint8_t>& Data = m_Batch[Index].Data;
        if (Data.capacity() > c_KeptSlotCapacity)
        {
            std::vector<uint8_t>().swap(Data);
        }
    }
}

void CSocketMaster::Dispatch(int Socket, Datagram_t& Datagram)
{
    if (m_OwnEndpoints.count(Datagram.From) != 0)
    {
        return;
    }

    // Looked up afresh for every datagram: a handler may have opened sockets
    // (moving the table) or changed handlers since the last one.
    const SocketRecord_t* pRecord = FindRecord(Socket);
    if (pRecord == nullptr)
    {
        return;
    }
    Datagram.To = pRecord->Bind;
    IRxHandler* pHandler = pRecord->RxHandler;

    if (m_Verbosity >= 3)
    {
        std::printf("CSocketMaster::ProcessSockets() Rcvd From: 0x%x:%u To: 0x%x:%u\n",
                    static_cast<unsigned>(Datagram.From.Address), static_cast<unsigned>(Datagram.From.Port),
                    static_cast<unsigned>(Datagram.To.Address), static_cast<unsigned>(Datagram.To.Port));
    }
    if (pHandler != nullptr)
    {
        pHandler->OnRx(Datagram);
    }
}

int CSocketMaster::ReceiveBatch(int Socket, Datagram_t* pDatagrams, int Count)
{
    int Read = 0;
    while (Read < Count && ReceiveFrom(Socket, pDatagrams[Read]))
    {
        ++Read;
    }
    return Read;
}

int CSocketMaster::SendBatch(int Socket, const Datagram_t* const* ppDatagrams, int Count)
{
    int Sent = 0;
    for (int Index = 0; Index < Count; ++Index)
    {
        Sent += SendDatagram(Socket, *ppDatagrams[Index]) ? 1 : 0;
    }
    return Sent;
}

bool CSocketMaster::SendTo(int Socket, Datagram_t& Datagram)
{
    PrintSend(Socket, Datagram);
    if (!Datagram.Valid)
    {
        return false;
    }
    // What was relayed earlier in this pass goes first, so that the
    // datagrams sent through one socket leave in the order they were given.
    SendForwarded();
    return SendDatagram(Socket, Datagram);
}

void CSocketMaster::Forward(int Socket, Datagram_t& Datagram)
{
    if (!IsBeingDispatched(Datagram))
    {
        SendTo(Socket, Datagram);
        return;
    }
    PrintSend(Socket, Datagram);
    if (!Datagram.Valid)
    {
        return;
    }
    // A datagram relayed twice (to two destinations, say) must leave twice:
    // its first turn goes now. The destination is kept apart, so that a
    // handler that readdresses the datagram afterwards does not redirect it.
    const IPEndpoint_t To = Datagram.To;
    if (!m_Forwarded.empty() && m_Forwarded.back().pDatagram == &Datagram)
    {
        SendForwarded();
        Datagram.To = To;
    }
    m_Forwarded.push_back(Forwarded_t{Socket, &Datagram, To});
}

bool CSocketMaster::IsBeingDispatched(const Datagram_t& Datagram) const
{
    const std::less<const Datagram_t*> Before;
    const Datagram_t* const pFirst = m_Batch.data();
    return !Before(&Datagram, pFirst) && Before(&Datagram, pFirst + m_Dispatching);
}

void CSocketMaster::SendForwarded()
{
    // One batch for each run of datagrams bound for the same socket: a
    // pass's datagrams all come from one socket, and its handler relays them
    // all through one.
    size_t First = 0;
    while (First < m_Forwarded.size())
    {
        const int Socket = m_Forwarded[First].Socket;
        m_SendList.clear();
        size_t Next = First;
        while (Next < m_Forwarded.size() && m_Forwarded[Next].Socket == Socket)
        {
            m_Forwarded[Next].pDatagram->To = m_Forwarded[Next].To;
            m_SendList.push_back(m_Forwarded[Next].pDatagram);
            ++Next;
        }
        SendBatch(Socket, m_SendList.data(), static_cast<int>(m_SendList.size()));
        First = Next;
    }
    m_Forwarded.clear();
}

void CSocketMaster::PrintSend(int Socket, const Datagram_t& Datagram) const
{
    if (m_Verbosity >= 3)
    {
        std::printf("CSocketMaster::SendTo(%d, 0x%x:%u)\n", Socket, static_cast<unsigned>(Datagram.To.Address),
                    static_cast<unsigned>(Datagram.To.Port));
    }
}

bool CSocketMaster::SetTxLoopback(int Socket)
{
    if (m_Verbosity != 0)
    {
        std::printf("CSocketMaster::SetTxLoopback()\n");
    }
    const SocketRecord_t* pRecord = FindRecord(Socket);
    if (pRecord == nullptr || (pRecord->Roles & e_Socket_Tx) == 0)
    {
        return false;
    }
    return EnableTxLoopback(Socket);
}

void CSocketMaster::Deregister(IRxHandler* pHandler)
{
    if (m_Verbosity != 0)
    {
        std::printf("CSocketMaster::Deregister()\n");
    }
    for (SocketRecord_t& Record : m_Sockets)
    {
        if (Record.RxHandler == pHandler)
        {
            Record.RxHandler = nullptr;
        }
    }
}

CSocketMaster::SocketRecord_t* CSocketMaster::FindRecord(int Socket)
{
    for (SocketRecord_t& Record : m_Sockets)
    {
        if (Record.Socket == Socket)
        {
            return &Record;
        }
    }
    return nullptr;
}

CSocketMaster::SocketRecord_t* CSocketMaster::FindRecord(uint32_t InterfaceAddress, const IPEndpoint_t& Bind)
{
    for (SocketRecord_t& Record : m_Sockets)
    {
        if (Record.Interface.Address == InterfaceAddress && Record.Bind == Bind)
        {
            return &Record;
        }
    }
    return nullptr;
}
