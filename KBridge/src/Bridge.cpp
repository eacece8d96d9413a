/*
 * Relays UDP datagrams from a bridge's receiving socket to its transmitting socket through a
 * socket master. The constructor asks for the receiving socket with the bridge as its handler,
 * then for the transmitting socket if one is configured. LeaveSockets deregisters the bridge and
 * releases whatever sockets it holds, and is shared by the destructor and the constructor's
 * failure path. OnRx shows each datagram to the actor first, then readdresses and forwards it.
 */
#include "Bridge.h"

#include "AddressText.h"
#include "BridgeError.h"
#include "VexAssert.h"

namespace
{
const char* const c_Source = "src/Bridge";

bool IsMulticast(uint32_t Address)
{
    return (Address & 0xF0000000u) == 0xE0000000u;
}
} // namespace

CBridge::CBridge(BridgeEndpoint_t Rx, BridgeEndpoint_t Tx, ISocketMaster* pSocketMaster, IMessageActor* pActor,
                 ISystemLog* pLog)
    : m_pActor(pActor), m_pSocketMaster(pSocketMaster), m_Rx(Rx), m_Tx(Tx)
{
    VEX_ASSERT(pSocketMaster, c_Source);
    if (pLog != nullptr)
    {
        pLog->Log(ISystemLog::e_Log_Info, "CBridge Local(r:%s t:%s) Remote(r:%s t:%s)",
                  EndpointText(m_Rx.Local).c_str(), EndpointText(m_Tx.Local).c_str(), EndpointText(m_Rx.Remote).c_str(),
                  EndpointText(m_Tx.Remote).c_str());
    }

    try
    {
        OpenSide(m_RxSocket, m_Rx, ISocketMaster::e_Socket_Rx);
        if (m_Tx.Interface.Address != 0 && m_Tx.Local.Address != 0 && m_Tx.Local.Port != 0)
        {
            OpenSide(m_TxSocket, m_Tx, ISocketMaster::e_Socket_Tx);
        }
    }
    catch (const BridgeError&)
    {
        // No destructor runs for a constructor that throws: without this the
        // socket master would keep calling a bridge that no longer exists,
        // and keep its socket open for nobody.
        LeaveSockets();
        throw;
    }
}

CBridge::~CBridge()
{
    // OnRx checks m_pActor, so from here on no datagram reaches the actor.
    m_pActor = nullptr;
    LeaveSockets();
    m_pSocketMaster = nullptr;
}

void CBridge::LeaveSockets()
{
    m_pSocketMaster->Deregister(this);
    // Sockets still at -1, never obtained or refused, are skipped, so each held socket is released
    // once even when only the receiving side was opened.
    for (int* pSocket : {&m_RxSocket, &m_TxSocket})
    {
        if (*pSocket >= 0)
        {
            m_pSocketMaster->ReleaseUDPSocket(*pSocket);
            *pSocket = -1;
        }
    }
}

void CBridge::OpenSide(int& Socket, const BridgeEndpoint_t& Side, uint32_t Roles)
{
    // Only the receiving side names this bridge as handler; the transmitting socket gets none.
    IRxHandler* pHandler = Roles == ISocketMaster::e_Socket_Rx ? this : nullptr;
    // The result is stored before it is checked, so a refused socket leaves a negative value that
    // LeaveSockets skips.
    Socket = m_pSocketMaster->GetUDPSocket(Side.Interface, Side.Local, Roles, pHandler);
    if (Socket < 0)
    {
        throw BridgeError(c_SocketAllocationFailed);
    }
    if (Roles == ISocketMaster::e_Socket_Tx && IsMulticast(Side.Remote.Address))
    {
        m_pSocketMaster->SetTxLoopback(Socket);
    }
}

bool CBridge::OnRx(Datagram_t& Datagram)
{
    if (m_pActor != nullptr && Datagram.Valid)
    {
        m_pActor->ProcessMessage(Datagram);
    }
    if (Datagram.Valid && m_TxSocket >= 0)
    {
        // Datagram is rewritten in place, so the caller sees the transmitting side's addresses
        // after the call.
        Datagram.To = m_Tx.Remote;
        Datagram.From = m_Tx.Local;
        m_pSocketMaster->Forward(m_TxSocket, Datagram);
    }
    return true;
}

void CBridge::ClaimRxSocket()
{
    // The bridge holds its use of the socket already; this request only
    // names the handler.
    const int Socket = m_pSocketMaster->GetUDPSocket(m_Rx.Interface, m_Rx.Local, ISocketMaster::e_Socket_Rx, this);
    // A refused request returns a negative value and has nothing to release.
    if (Socket >= 0)
    {
        m_pSocketMaster->ReleaseUDPSocket(Socket);
    }
}
