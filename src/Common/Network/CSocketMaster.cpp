#include "CSocketMaster.h"

#include <algorithm>
#include <cstdio>

namespace
{
bool IsMulticast(uint32_t Address)
{
    return (Address & 0xF0000000u) == 0xE0000000u;
}

const char* Outcome(bool bSuccess)
{
    return bSuccess ? "Success" : "Fail";
}
} // namespace

CSocketMaster::CSocketMaster(int Verbosity) : m_Verbosity(Verbosity)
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

    // A private copy: handlers may open sockets while this pass runs; those
    // are first served in the next pass.
    std::set<int> Readable;
    for (const SocketRecord_t& Record : m_Sockets)
    {
        if ((Record.Roles & e_Socket_Rx) != 0)
        {
            Readable.insert(Record.Socket);
        }
    }
    if (m_Verbosity >= 4)
    {
        for (int Socket : Readable)
        {
            std::printf("%d ", Socket);
        }
        std::printf("\n");
    }

    if (!WaitForSockets(Readable, TimeoutSeconds))
    {
        return;
    }
    if (m_Verbosity >= 3)
    {
        std::printf("Select Returned True\n");
    }

    for (int Socket : Readable)
    {
        ReadSocket(Socket);
    }
}

void CSocketMaster::ReadSocket(int Socket)
{
    // One datagram object for the whole pass of this socket, so that its
    // buffer is allocated once per pass rather than once per datagram.
    Datagram_t Datagram;

    // The budget is checked before reading: a datagram beyond it stays
    // queued in the system instead of being read and thrown away.
    for (int Reads = 0; Reads < c_MaxReadsPerPass; ++Reads)
    {
        // Looked up afresh for every datagram: a handler may have opened
        // sockets (moving the table), released this one or changed handlers
        // since the last one.
        const SocketRecord_t* pRecord = FindRecord(Socket);
        if (pRecord == nullptr || !ReceiveFrom(Socket, Datagram))
        {
            return;
        }
        if (m_OwnEndpoints.count(Datagram.From) != 0)
        {
            continue;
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
}

bool CSocketMaster::SendTo(int Socket, Datagram_t& Datagram)
{
    if (m_Verbosity >= 3)
    {
        std::printf("CSocketMaster::SendTo(%d, 0x%x:%u)\n", Socket, static_cast<unsigned>(Datagram.To.Address),
                    static_cast<unsigned>(Datagram.To.Port));
    }
    if (!Datagram.Valid)
    {
        return false;
    }
    return SendDatagram(Socket, Datagram);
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
