#ifndef KBRIDGE_BRIDGE_H
#define KBRIDGE_BRIDGE_H

#include "BridgeEndpoint.h"
#include "IMessageActor.h"
#include "ISocketMaster.h"
#include "ISystemLog.h"

#include <cstdint>

// A one-way UDP relay between the bridge's two networks: every datagram that
// arrives at the receiving side is shown to the actor, which may rewrite or
// drop it, and is then sent whole from the transmitting side's bound endpoint
// to its fixed destination. Receivers on the other network see the bridge,
// not the original sender, as the source.
//
// The socket master hands out one socket per (interface address, bound
// endpoint), so bridges naming the same local endpoint share a socket; a
// bridge created later becomes the handler of a shared receiving socket.
class CBridge : public ISocketMaster::IRxHandler
{
public:
    static constexpr const char* c_SocketAllocationFailed = "Socket Allocation Failed";

    // Opens the receiving side (with this bridge as its socket's handler)
    // and, when Tx names an interface address, a local address and a local
    // port, the transmitting side; a bridge without a transmitting side still
    // shows its actor every datagram but relays nothing. Multicast
    // destinations get multicast loopback.
    //
    // pSocketMaster must not be null and must outlive the bridge; pActor and
    // pLog may be null (no log line is written then); none of them is owned.
    //
    // Throws BridgeError (c_SocketAllocationFailed) when a socket cannot be
    // had. The half-built bridge has then given back the socket it had got
    // and is no socket's handler any more, so a receiving socket it shared
    // is left without one (see ClaimRxSocket).
    CBridge(BridgeEndpoint_t Rx, BridgeEndpoint_t Tx, ISocketMaster* pSocketMaster, IMessageActor* pActor,
            ISystemLog* pLog);

    // Detaches the bridge from every socket it handles and gives its sockets
    // back to the socket master, which closes those that no one else uses.
    ~CBridge() override;

    CBridge(const CBridge&) = delete;
    CBridge& operator=(const CBridge&) = delete;

    // Relays Datagram unless the actor clears its Valid; returns true.
    bool OnRx(Datagram_t& Datagram) override;

    // Makes this bridge the handler of its receiving socket again, after
    // another bridge sharing that socket went away.
    void ClaimRxSocket();

    const BridgeEndpoint_t& Rx() const { return m_Rx; }
    const BridgeEndpoint_t& Tx() const { return m_Tx; }

private:
    void OpenSide(int& Socket, const BridgeEndpoint_t& Side, uint32_t Roles);
    void LeaveSockets();

    int m_RxSocket = -1;
    int m_TxSocket = -1;
    IMessageActor* m_pActor;
    ISocketMaster* m_pSocketMaster;
    BridgeEndpoint_t m_Rx;
    BridgeEndpoint_t m_Tx;
};

#endif
