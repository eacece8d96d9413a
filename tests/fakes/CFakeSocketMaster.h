#ifndef TESTS_FAKES_CFAKESOCKETMASTER_H
#define TESTS_FAKES_CFAKESOCKETMASTER_H

#include "CSocketMaster.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

// A socket master whose primitives are scripted in memory. Every primitive
// call is logged as text, e.g. "BindSocket(3, 0xc0000201:5800)"; datagrams
// are queued per descriptor (also before the socket exists) and each knob
// makes one primitive fail. Reads and relayed sends are served in batches,
// "ReceiveBatch(3, 100) = 2" and "SendBatch(4, [0xe0000001:5800 5 bytes])",
// unless SingleCalls is set.
class CFakeSocketMaster : public CSocketMaster
{
public:
    explicit CFakeSocketMaster(int Verbosity = 0);

    // Script.
    void Queue(int Socket, const std::vector<uint8_t>& Data, IPEndpoint_t From);
    // The read that reaches this entry returns false (an empty datagram, an
    // error), as if nothing could be read.
    void QueueReadFailure(int Socket);
    // CreateSocket hands out Descriptor next, then counts up from it.
    void SetNextDescriptor(int Descriptor) { m_NextDescriptor = Descriptor; }
    void FailCreate(bool bFail) { m_bFailCreate = bFail; }
    void FailBind(IPEndpoint_t Bind) { m_UnbindableEndpoints.insert(Bind); }
    void AllowBind(IPEndpoint_t Bind) { m_UnbindableEndpoints.erase(Bind); }
    void FailJoin(bool bFail) { m_bFailJoin = bFail; }
    void FailSetMulticastIF(bool bFail) { m_bFailSetMulticastIF = bFail; }
    void FailWait(bool bFail) { m_bFailWait = bFail; }
    void FailSend(bool bFail) { m_bFailSend = bFail; }
    void FailLoopback(bool bFail) { m_bFailLoopback = bFail; }
    // Leaves the batch primitives to the socket master's own, which read and
    // send one datagram per ReceiveFrom and SendDatagram.
    void SingleCalls(bool bSingle) { m_bSingleCalls = bSingle; }

    // Observation.
    const std::vector<std::string>& Calls() const { return m_Calls; }
    // The logged calls of one primitive, e.g. CallsOf("JoinGroup").
    std::vector<std::string> CallsOf(const std::string& Primitive) const;
    void ClearCalls() { m_Calls.clear(); }
    // Descriptors created and not closed.
    const std::set<int>& OpenSockets() const { return m_CreatedSockets; }
    // Entries (datagrams and read failures) still queued for Socket.
    size_t Waiting(int Socket) const;
    const std::vector<Datagram_t>& Sent() const { return m_Sent; }

protected:
    int CreateSocket() override;
    bool BindSocket(int Socket, uint32_t Address, uint16_t Port) override;
    void CloseSocket(int Socket) override;
    bool JoinGroup(int Socket, uint32_t InterfaceAddress, uint32_t GroupAddress) override;
    bool SetMulticastIF(int Socket, uint32_t InterfaceAddress) override;
    bool WaitForSockets(std::vector<int>& Sockets, int TimeoutSeconds) override;
    bool ReceiveFrom(int Socket, Datagram_t& Datagram) override;
    bool SendDatagram(int Socket, const Datagram_t& Datagram) override;
    bool EnableTxLoopback(int Socket) override;
    bool SetReuseAddr(int Socket) override;
    int ReceiveBatch(int Socket, Datagram_t* pDatagrams, int Count) override;
    int SendBatch(int Socket, const Datagram_t* const* ppDatagrams, int Count) override;
    bool PrepareToReceive(int Socket) override;

private:
    struct Entry_t
    {
        bool bReadable = true;
        std::vector<uint8_t> Data;
        IPEndpoint_t From;
    };

    void Log(const std::string& Call) { m_Calls.push_back(Call); }
    // Takes the next entry of Socket's queue into Datagram; false when there
    // is none or it is a read failure.
    bool TakeEntry(int Socket, Datagram_t& Datagram);

    int m_NextDescriptor = 3;
    std::set<int> m_CreatedSockets;
    std::map<int, std::deque<Entry_t>> m_Queues;
    std::set<IPEndpoint_t> m_UnbindableEndpoints;
    bool m_bFailCreate = false;
    bool m_bFailJoin = false;
    bool m_bFailSetMulticastIF = false;
    bool m_bFailWait = false;
    bool m_bFailSend = false;
    bool m_bFailLoopback = false;
    bool m_bSingleCalls = false;
    std::vector<std::string> m_Calls;
    std::vector<Datagram_t> m_Sent;
};

#endif
