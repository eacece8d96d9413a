/*
 * Implements CRecordingSocketMaster by appending each call's arguments to a vector and answering
 * from its knobs.
 */
#include "CRecordingSocketMaster.h"

int CRecordingSocketMaster::GetUDPSocket(IFDetails_t Interface, IPEndpoint_t Bind, uint32_t Roles, IRxHandler* pHandler)
{
    // While FailSockets is set, -1 is recorded and no socket number is used up.
    const int Socket = m_bFailSockets ? -1 : m_NextSocket++;
    m_SocketRequests.push_back(SocketRequest_t{Interface, Bind, Roles, pHandler, Socket});
    return Socket;
}

void CRecordingSocketMaster::ProcessSockets(int TimeoutSeconds)
{
    m_ProcessTimeouts.push_back(TimeoutSeconds);
}

bool CRecordingSocketMaster::SendTo(int Socket, Datagram_t& Datagram)
{
    // m_Sends.size() + 1 is the number this send will get. Forward goes through here, so it counts
    // too; with FailSendNumber(2), the second recorded send fails.
    const bool bFailed = m_FailSendNumber != 0 && m_Sends.size() + 1 == m_FailSendNumber;
    const bool bResult = Datagram.Valid && Socket >= 0 && !bFailed;
    m_Sends.push_back(Send_t{Socket, Datagram, bResult});
    return bResult;
}

void CRecordingSocketMaster::Forward(int Socket, Datagram_t& Datagram)
{
    // SendTo always pushes exactly one entry, so back() is this forward's record.
    SendTo(Socket, Datagram);
    m_Sends.back().bForwarded = true;
}

bool CRecordingSocketMaster::SetTxLoopback(int Socket)
{
    m_LoopbackSockets.push_back(Socket);
    return Socket >= 0;
}

void CRecordingSocketMaster::Deregister(IRxHandler* pHandler)
{
    m_Deregistered.push_back(pHandler);
}

bool CRecordingSocketMaster::ReleaseUDPSocket(int Socket)
{
    m_Released.push_back(Socket);
    return Socket >= 0;
}
