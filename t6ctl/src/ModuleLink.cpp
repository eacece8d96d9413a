/*
 * Binds the tool's receive sockets on one interface and runs a polling loop that routes each
 * arriving datagram to the handler of the current wait. WaitFor stores a pointer to the handler
 * and repeatedly drives the socket master. OnRx, called back from there, classifies each datagram
 * by its destination and latches whether the handler is done. The pointer is cleared when the wait
 * ends, so datagrams processed outside a wait are dropped. Open must succeed before Send has a
 * request socket to use.
 */
#include "ModuleLink.h"

#include "KelvaraDatagram.h"
#include "ProtocolEndpoints.h"

namespace T6Ctl
{
CModuleLink::CModuleLink(ISocketMaster& Sockets, IClock& Clock, IConsole& Console, IFDetails_t Interface)
    : m_Sockets(Sockets), m_Clock(Clock), m_Console(Console), m_Interface(Interface)
{
}

CModuleLink::~CModuleLink()
{
    m_Sockets.Deregister(this);
}

bool CModuleLink::Open()
{
    const int Announcements =
        m_Sockets.GetUDPSocket(m_Interface, c_AnnouncementEndpoint, ISocketMaster::e_Socket_Rx, this);
    const int DataGroup = m_Sockets.GetUDPSocket(m_Interface, c_ModuleDataEndpoint, ISocketMaster::e_Socket_Rx, this);
    // Port 0 lets the system choose; OnRx recognises this socket's traffic by the interface
    // address with port 0 as destination.
    m_RequestSocket = m_Sockets.GetUDPSocket(m_Interface, {m_Interface.Address, 0},
                                             ISocketMaster::e_Socket_Tx | ISocketMaster::e_Socket_Rx, this);
    // All three sockets are requested even if an earlier one fails; any negative handle makes the
    // result false.
    return Announcements >= 0 && DataGroup >= 0 && m_RequestSocket >= 0;
}

bool CModuleLink::Watch(IPEndpoint_t Group)
{
    return m_Sockets.GetUDPSocket(m_Interface, Group, ISocketMaster::e_Socket_Rx, this) >= 0;
}

CModuleLink::WaitResult_t CModuleLink::WaitFor(uint64_t DeadlineMs, const Handler_t& Handler, const PassHook_t& OnPass)
{
    // The handler is held by address, so it is valid only while this call runs, and it is cleared
    // before returning.
    m_pHandler = &Handler;
    m_bDone = false;
    WaitResult_t Result = e_Wait_TimedOut;
    while (true)
    {
        if (m_Console.Interrupted())
        {
            Result = e_Wait_Interrupted;
            break;
        }
        // The interrupt and the deadline are checked before each pass, so a deadline already past
        // returns e_Wait_TimedOut without processing any socket.
        if (m_Clock.NowMs() >= DeadlineMs)
            break;
        m_Sockets.ProcessSockets(1);
        if (m_bDone)
        {
            Result = e_Wait_Done;
            break;
        }
        // A true hook ends the wait with the default result, e_Wait_TimedOut.
        if (OnPass && OnPass())
            break;
    }
    m_pHandler = nullptr;
    return Result;
}

bool CModuleLink::Send(const IKelvaraMessage& Message, IPEndpoint_t To)
{
    return m_RequestSocket >= 0 && SendKelvaraMessage(m_Sockets, m_RequestSocket, Message, To);
}

bool CModuleLink::OnRx(Datagram_t& Datagram)
{
    // A datagram read after the handler said it is done waits for no one:
    // the next wait starts afresh.
    if (m_pHandler == nullptr || m_bDone)
        return true;
    // Anything not sent to a fixed endpoint or to the request socket is taken as coming from a
    // group joined with Watch.
    Channel_t Channel = e_Channel_Watched;
    if (Datagram.To == c_AnnouncementEndpoint)
        Channel = e_Channel_Announcements;
    else if (Datagram.To == c_ModuleDataEndpoint)
        Channel = e_Channel_DataGroup;
    else if (Datagram.To.Address == m_Interface.Address && Datagram.To.Port == 0)
        Channel = e_Channel_Requests;
    // WaitFor reads this flag after the current pass and stops when it is set.
    m_bDone = (*m_pHandler)(Channel, Datagram);
    return true;
}
} // namespace T6Ctl
