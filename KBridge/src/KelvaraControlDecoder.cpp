/*
 * Logs, once and at debug priority, the first valid heartbeat seen on the control bridge. No
 * datagram is ever changed or dropped here.
 */
#include "KelvaraControlDecoder.h"

#include "CKelvaraMsg.h"
#include "RadarMessages.h"
#include "VexAssert.h"

CKelvaraControlDecoder::CKelvaraControlDecoder(ISystemLog* pLog) : m_pLog(pLog)
{
    VEX_ASSERT(m_pLog, "src/KelvaraControlDecoder");
}

void CKelvaraControlDecoder::ProcessMessage(Datagram_t& Datagram)
{
    // Once the heartbeat has been seen, this flag test alone ends every call.
    if (m_bHeartbeatSeen || Datagram.Data.size() != Heartbeat_t::c_Size)
    {
        return;
    }
    // Valid only with the heartbeat's id and the name "Radar" ending there.
    if (!CKelvaraMsg<Heartbeat_t>(Datagram).IsValid())
    {
        return;
    }
    m_bHeartbeatSeen = true;
    m_pLog->Log(ISystemLog::e_Log_Debug, "Kelvara Heartbeat Present on MFD Side of bridge.");
}
