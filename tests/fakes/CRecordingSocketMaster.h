#ifndef TESTS_FAKES_CRECORDINGSOCKETMASTER_H
#define TESTS_FAKES_CRECORDINGSOCKETMASTER_H

#include "ISocketMaster.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// An ISocketMaster that touches no network: it records every call, hands out
// socket numbers counting up from 3, and can be told to fail the n-th send.
// A send with Valid false fails, as the real one does, and is recorded too.
class CRecordingSocketMaster : public ISocketMaster
{
public:
    struct SocketRequest_t
    {
        IFDetails_t Interface;
        IPEndpoint_t Bind;
        uint32_t Roles = 0;
        IRxHandler* pHandler = nullptr;
        int Socket = -1;
    };

    struct Send_t
    {
        int Socket = -1;
        Datagram_t Datagram;
        bool bResult = false;
        // Given to Forward rather than SendTo.
        bool bForwarded = false;
    };

    int GetUDPSocket(IFDetails_t Interface, IPEndpoint_t Bind, uint32_t Roles, IRxHandler* pHandler) override;
    void ProcessSockets(int TimeoutSeconds) override;
    bool SendTo(int Socket, Datagram_t& Datagram) override;
    // Recorded among the sends, with the result SendTo would have had.
    void Forward(int Socket, Datagram_t& Datagram) override;
    bool SetTxLoopback(int Socket) override;
    void Deregister(IRxHandler* pHandler) override;
    bool ReleaseUDPSocket(int Socket) override;

    // Knobs. The n-th SendTo (counting from 1) reports failure; 0 never.
    void FailSendNumber(size_t SendNumber) { m_FailSendNumber = SendNumber; }
    // GetUDPSocket returns -1 from now on.
    void FailSockets(bool bFail) { m_bFailSockets = bFail; }

    // Observation.
    const std::vector<SocketRequest_t>& SocketRequests() const { return m_SocketRequests; }
    const std::vector<Send_t>& Sends() const { return m_Sends; }
    const std::vector<int>& ProcessTimeouts() const { return m_ProcessTimeouts; }
    const std::vector<int>& LoopbackSockets() const { return m_LoopbackSockets; }
    const std::vector<IRxHandler*>& Deregistered() const { return m_Deregistered; }
    const std::vector<int>& Released() const { return m_Released; }

private:
    int m_NextSocket = 3;
    size_t m_FailSendNumber = 0;
    bool m_bFailSockets = false;
    std::vector<SocketRequest_t> m_SocketRequests;
    std::vector<Send_t> m_Sends;
    std::vector<int> m_ProcessTimeouts;
    std::vector<int> m_LoopbackSockets;
    std::vector<IRxHandler*> m_Deregistered;
    std::vector<int> m_Released;
};

#endif
