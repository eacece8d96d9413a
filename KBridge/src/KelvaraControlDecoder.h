#ifndef KBRIDGE_KELVARACONTROLDECODER_H
#define KBRIDGE_KELVARACONTROLDECODER_H

#include "IMessageActor.h"
#include "ISystemLog.h"

// The actor of a radar's control bridge (wired to wireless). It notes, once,
// that a radar heartbeat arrives from the displays' side; all control
// traffic is relayed unchanged.
class CKelvaraControlDecoder : public IMessageActor
{
public:
    // pLog must not be null and must outlive the decoder; not owned.
    explicit CKelvaraControlDecoder(ISystemLog* pLog);

    void ProcessMessage(Datagram_t& Datagram) override;

private:
    ISystemLog* m_pLog;
    bool m_bHeartbeatSeen = false;
};

#endif
