/*
 * Integration tests that run CLinuxSocketMaster over real sockets between the two network
 * namespaces built by TwoHostNetwork, made fresh for each test. A test opens sockets with
 * GetUDPSocket, often calling Enter first, because a socket belongs to the namespace the calling
 * thread is in when it is created. Datagrams go out through SendTo. They are collected by calling
 * ProcessSockets in passes until a CRecordingRxHandler has recorded enough, and the test then
 * checks the handler's Received list for content, order and endpoints. A test that never calls
 * Enter works on host A, where the fixture leaves the thread.
 */
#include "CLinuxSocketMaster.h"
#include "TwoHostNetwork.h"
#include "fakes/CRecordingRxHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Role bits for GetUDPSocket, combined with | when one socket both sends and receives.
const uint32_t Tx = ISocketMaster::e_Socket_Tx;
const uint32_t Rx = ISocketMaster::e_Socket_Rx;

// Addresses are in host byte order; the test at the end applies htonl before handing one to bind.
// They match the /24 addresses TwoHostNetwork puts on each host.
const uint32_t c_AEth1 = 0xC0000201;  // 192.0.2.1
const uint32_t c_BEth1 = 0xC0000202;  // 192.0.2.2
const uint32_t c_AWlan0 = 0xC6336401; // 198.51.100.1
const uint32_t c_BWlan0 = 0xC6336402; // 198.51.100.2
const uint32_t c_Group = 0xEF010203;  // 239.1.2.3

// The 0xFFFFFF00 netmask matches the /24 prefixes of the test network; other IFDetails_t fields
// keep their defaults.
IFDetails_t Interface(uint32_t Address)
{
    IFDetails_t Details;
    Details.Address = Address;
    Details.Netmask = 0xFFFFFF00;
    return Details;
}

IPEndpoint_t Endpoint(uint32_t Address, uint16_t Port)
{
    IPEndpoint_t Result;
    Result.Address = Address;
    Result.Port = Port;
    return Result;
}

// Byte i is (i * 7 + Seed) mod 256, so Seed 3 gives 3, 10, 17, and so on. Because 7 is odd, the
// 256 bytes of one period are all different, so a misplaced or stale byte shows as a mismatch, and
// different seeds tell same-sized datagrams apart.
std::vector<uint8_t> Pattern(size_t Size, uint8_t Seed)
{
    std::vector<uint8_t> Data(Size);
    for (size_t Index = 0; Index < Size; ++Index)
    {
        Data[Index] = static_cast<uint8_t>(Index * 7 + Seed);
    }
    return Data;
}

// Reduces each datagram to its first byte, or 0 for an empty one, so that tests can compare
// arrival order of tagged datagrams as a short vector.
std::vector<uint8_t> FirstBytes(const std::vector<Datagram_t>& Datagrams)
{
    std::vector<uint8_t> Result;
    for (const Datagram_t& Datagram : Datagrams)
    {
        Result.push_back(Datagram.Data.empty() ? 0 : Datagram.Data[0]);
    }
    return Result;
}

class LinuxSocketMasterTest : public testing::Test
{
protected:
    // A fatal failure in SetUp, such as a missing root privilege, stops the test before its body
    // runs. The network leaves the thread in host A.
    void SetUp() override { ASSERT_NO_THROW(m_pNetwork = std::make_unique<TwoHostNetwork>()); }

    // Sockets opened after this call belong to Host; sockets opened before stay where they were
    // made.
    void Enter(TwoHostNetwork::Host_e Host) { m_pNetwork->Enter(Host); }

    // Only Valid, Data and To are set; From is left for the master to fill in or ignore. Returns
    // SendTo's verdict unchanged.
    static bool Send(ISocketMaster& Master, int Socket, const std::vector<uint8_t>& Data, IPEndpoint_t To)
    {
        Datagram_t Datagram;
        Datagram.Valid = true;
        Datagram.Data = Data;
        Datagram.To = To;
        return Master.SendTo(Socket, Datagram);
    }

    // Passes until Handler holds Count datagrams; gives up after a few
    // seconds without one.
    static void ReceiveUntil(ISocketMaster& Master, const CRecordingRxHandler& Handler, size_t Count)
    {
        // Each pass waits up to the timeout given to ProcessSockets, which is about one second
        // when nothing arrives. Returning short of Count is silent, so every caller asserts the
        // count afterwards.
        for (int Pass = 0; Pass < 20 && Handler.Received.size() < Count; ++Pass)
        {
            Master.ProcessSockets(1);
        }
    }

    // Destroyed after the test body's local masters, returning the thread to its starting
    // namespace.
    std::unique_ptr<TwoHostNetwork> m_pNetwork;
};
} // namespace

TEST_F(LinuxSocketMasterTest, UnicastArrivesWithItsSourceAndTheBindEndpoint)
{
    CLinuxSocketMaster Receiver(0);
    CRecordingRxHandler Handler;
    // The receiver must be made inside host B, the only host that has 192.0.2.2.
    Enter(TwoHostNetwork::e_HostB);
    ASSERT_GE(Receiver.GetUDPSocket(Interface(c_BEth1), Endpoint(c_BEth1, 6000), Rx, &Handler), 0);

    CLinuxSocketMaster Sender(0);
    // The sender is opened after switching to A. The receiver's socket stays in B.
    Enter(TwoHostNetwork::e_HostA);
    const int Socket = Sender.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6001), Tx, nullptr);
    ASSERT_GE(Socket, 0);
    ASSERT_TRUE(Send(Sender, Socket, {'h', 'e', 'l', 'l', 'o'}, Endpoint(c_BEth1, 6000)));

    ReceiveUntil(Receiver, Handler, 1);

    ASSERT_EQ(1u, Handler.Received.size());
    const Datagram_t& Datagram = Handler.Received[0];
    EXPECT_TRUE(Datagram.Valid);
    EXPECT_EQ((std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}), Datagram.Data);
    // From is the sender's bound endpoint, and To is the endpoint the receiving socket was bound
    // to.
    EXPECT_EQ(Endpoint(c_AEth1, 6001), Datagram.From);
    EXPECT_EQ(Endpoint(c_BEth1, 6000), Datagram.To);
}

TEST_F(LinuxSocketMasterTest, DatagramsArriveWholeUpToTheLargestUdpPayload)
{
    CLinuxSocketMaster Receiver(0);
    CRecordingRxHandler Handler;
    Enter(TwoHostNetwork::e_HostB);
    ASSERT_GE(Receiver.GetUDPSocket(Interface(c_BEth1), Endpoint(c_BEth1, 6000), Rx, &Handler), 0);
    CLinuxSocketMaster Sender(0);
    Enter(TwoHostNetwork::e_HostA);
    const int Socket = Sender.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6001), Tx, nullptr);
    ASSERT_GE(Socket, 0);

    // One at a time: the largest would not share the receive queue.
    for (size_t Size : {size_t{1}, size_t{2048}, size_t{2049}, size_t{9000}, size_t{65507}, size_t{100}})
    {
        SCOPED_TRACE(Size);
        // Cleared each round so that every size is checked on its own.
        Handler.Received.clear();
        // The seed is the size truncated to a byte, so datagrams of different sizes carry
        // different patterns.
        const std::vector<uint8_t> Data = Pattern(Size, static_cast<uint8_t>(Size));
        ASSERT_TRUE(Send(Sender, Socket, Data, Endpoint(c_BEth1, 6000)));

        ReceiveUntil(Receiver, Handler, 1);

        ASSERT_EQ(1u, Handler.Received.size());
        EXPECT_EQ(Size, Handler.Received[0].Data.size());
        EXPECT_TRUE(Handler.Received[0].Data == Data);
    }
}

TEST_F(LinuxSocketMasterTest, SendToFailsForADatagramUdpCannotCarry)
{
    CLinuxSocketMaster Sender(0);
    const int Socket = Sender.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6001), Tx, nullptr);
    ASSERT_GE(Socket, 0);
    // 65508 is one byte over the largest IPv4 UDP payload, so SendTo must report false.
    EXPECT_FALSE(Send(Sender, Socket, Pattern(65508, 0), Endpoint(c_BEth1, 6000)));
}

TEST_F(LinuxSocketMasterTest, BindToAnAddressTheHostLacksFails)
{
    CLinuxSocketMaster Master(0);
    EXPECT_EQ(-1, Master.GetUDPSocket(Interface(c_AEth1), Endpoint(c_BEth1, 6000), Rx | Tx, nullptr));
}

TEST_F(LinuxSocketMasterTest, MulticastIsReceivedOnlyThroughTheJoinedInterface)
{
    CLinuxSocketMaster Receiver(0);
    CRecordingRxHandler Handler;
    Enter(TwoHostNetwork::e_HostB);
    // The receiver joins the group only through host B's wlan0; datagrams reaching B over eth1
    // must not show up.
    ASSERT_GE(Receiver.GetUDPSocket(Interface(c_BWlan0), Endpoint(c_Group, 5800), Rx, &Handler), 0);

    // A socket bound to a unicast address sends its multicast out of that
    // address's interface.
    CLinuxSocketMaster Sender(0);
    Enter(TwoHostNetwork::e_HostA);
    const int OverEth1 = Sender.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6001), Tx, nullptr);
    const int OverWlan0 = Sender.GetUDPSocket(Interface(c_AWlan0), Endpoint(c_AWlan0, 6001), Tx, nullptr);
    // Tagged 1 over eth1 and 2 over wlan0; only the 2 may reach the receiver.
    ASSERT_TRUE(Send(Sender, OverEth1, {1}, Endpoint(c_Group, 5800)));
    ASSERT_TRUE(Send(Sender, OverWlan0, {2}, Endpoint(c_Group, 5800)));

    ReceiveUntil(Receiver, Handler, 1);

    EXPECT_EQ(std::vector<uint8_t>{2}, FirstBytes(Handler.Received));
    ASSERT_FALSE(Handler.Received.empty());
    // The source is host A's wlan0 address, which confirms the path the datagram took.
    EXPECT_EQ(Endpoint(c_AWlan0, 6001), Handler.Received[0].From);
    EXPECT_EQ(Endpoint(c_Group, 5800), Handler.Received[0].To);
}

TEST_F(LinuxSocketMasterTest, MulticastBoundSocketSendsThroughItsInterface)
{
    struct Case_t
    {
        uint32_t SenderInterface;
        uint32_t ReceiverInterface;
    };
    const Case_t Cases[] = {{c_AEth1, c_BEth1}, {c_AWlan0, c_BWlan0}};
    // Incremented before each case, so the first case uses 5801 and the second 5802, and no two
    // cases share a port.
    uint16_t Port = 5800;
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << Case.SenderInterface);
        ++Port;
        CLinuxSocketMaster Receiver(0);
        CRecordingRxHandler Handler;
        Enter(TwoHostNetwork::e_HostB);
        ASSERT_GE(Receiver.GetUDPSocket(Interface(Case.ReceiverInterface), Endpoint(c_Group, Port), Rx, &Handler), 0);

        CLinuxSocketMaster Sender(0);
        Enter(TwoHostNetwork::e_HostA);
        // Bound to the group endpoint rather than a unicast address, so the interface passed in
        // chooses the outgoing link.
        const int Socket = Sender.GetUDPSocket(Interface(Case.SenderInterface), Endpoint(c_Group, Port), Tx, nullptr);
        ASSERT_GE(Socket, 0);
        ASSERT_TRUE(Send(Sender, Socket, {7}, Endpoint(c_Group, Port)));

        ReceiveUntil(Receiver, Handler, 1);

        ASSERT_EQ(1u, Handler.Received.size());
        // The source address must be the sending interface's own address.
        EXPECT_EQ(Case.SenderInterface, Handler.Received[0].From.Address);
    }
}

TEST_F(LinuxSocketMasterTest, TxLoopbackDeliversOwnMulticastOnThisHost)
{
    // No Enter: both listener and sender live on host A, so loopback is the only way a datagram
    // can reach the listener.
    CLinuxSocketMaster Listener(0);
    CRecordingRxHandler Handler;
    ASSERT_GE(Listener.GetUDPSocket(Interface(c_AEth1), Endpoint(c_Group, 5800), Rx, &Handler), 0);

    CLinuxSocketMaster Sender(0);
    const int Socket = Sender.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6001), Tx, nullptr);
    ASSERT_GE(Socket, 0);
    // Linux loops multicast back by default; start from off to see the switch work.
    const int Off = 0;
    ASSERT_EQ(0, setsockopt(Socket, IPPROTO_IP, IP_MULTICAST_LOOP, &Off, sizeof(Off)));
    // Sent while looping is off, so datagram 1 must not reach the listener.
    ASSERT_TRUE(Send(Sender, Socket, {1}, Endpoint(c_Group, 5800)));

    // SetTxLoopback must turn the option on, as the getsockopt read-back checks.
    ASSERT_TRUE(Sender.SetTxLoopback(Socket));
    int Loop = 0;
    socklen_t Length = sizeof(Loop);
    ASSERT_EQ(0, getsockopt(Socket, IPPROTO_IP, IP_MULTICAST_LOOP, &Loop, &Length));
    EXPECT_EQ(1, Loop);
    ASSERT_TRUE(Send(Sender, Socket, {2}, Endpoint(c_Group, 5800)));

    ReceiveUntil(Listener, Handler, 1);

    // Only datagram 2, sent after SetTxLoopback, may arrive.
    EXPECT_EQ(std::vector<uint8_t>{2}, FirstBytes(Handler.Received));
}

TEST_F(LinuxSocketMasterTest, OwnTransmissionsAreNotDispatched)
{
    CLinuxSocketMaster Master(0);
    CRecordingRxHandler Handler;
    // Master owns both the looped-back sender and a receiver on the same group. Tag 1 from it must
    // be filtered, while tag 2 from host B must not be.
    const int Socket = Master.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6001), Tx, nullptr);
    ASSERT_GE(Socket, 0);
    ASSERT_TRUE(Master.SetTxLoopback(Socket));
    ASSERT_GE(Master.GetUDPSocket(Interface(c_AEth1), Endpoint(c_Group, 5800), Rx, &Handler), 0);
    // Another program on the same host hears both, proving ours did come back.
    CLinuxSocketMaster Observer(0);
    CRecordingRxHandler Observed;
    ASSERT_GE(Observer.GetUDPSocket(Interface(c_AEth1), Endpoint(c_Group, 5800), Rx, &Observed), 0);

    CLinuxSocketMaster Peer(0);
    Enter(TwoHostNetwork::e_HostB);
    const int PeerSocket = Peer.GetUDPSocket(Interface(c_BEth1), Endpoint(c_BEth1, 6001), Tx, nullptr);
    ASSERT_GE(PeerSocket, 0);

    ASSERT_TRUE(Send(Master, Socket, {1}, Endpoint(c_Group, 5800)));
    ASSERT_TRUE(Send(Peer, PeerSocket, {2}, Endpoint(c_Group, 5800)));

    // The observer is drained first, so by then both datagrams have certainly come back to host A.
    ReceiveUntil(Observer, Observed, 2);
    ReceiveUntil(Master, Handler, 1);

    EXPECT_EQ((std::vector<uint8_t>{1, 2}), FirstBytes(Observed.Received));
    // Master saw only the peer's datagram, although the observer proves its own one was delivered
    // on this host.
    EXPECT_EQ(std::vector<uint8_t>{2}, FirstBytes(Handler.Received));
}

TEST_F(LinuxSocketMasterTest, DatagramsBeyondTheBudgetWaitInTheSystemForTheNextPass)
{
    CLinuxSocketMaster Receiver(0);
    CRecordingRxHandler Handler;
    Enter(TwoHostNetwork::e_HostB);
    ASSERT_GE(Receiver.GetUDPSocket(Interface(c_BEth1), Endpoint(c_BEth1, 6000), Rx, &Handler), 0);
    CLinuxSocketMaster Sender(0);
    Enter(TwoHostNetwork::e_HostA);
    const int Socket = Sender.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6001), Tx, nullptr);
    ASSERT_GE(Socket, 0);

    // One more datagram than a single pass may read. The first pass stops at the budget and leaves
    // the last one queued in the socket.
    const int Count = CSocketMaster::c_MaxReadsPerPass + 1;
    for (int Index = 0; Index < Count; ++Index)
    {
        ASSERT_TRUE(Send(Sender, Socket, {static_cast<uint8_t>(Index)}, Endpoint(c_BEth1, 6000)));
    }
    // Delivery across the link finishes in the system's own time.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // A single pass reads exactly c_MaxReadsPerPass datagrams; the later passes in ReceiveUntil
    // pick up the rest.
    Receiver.ProcessSockets(1);
    EXPECT_EQ(static_cast<size_t>(CSocketMaster::c_MaxReadsPerPass), Handler.Received.size());
    ReceiveUntil(Receiver, Handler, Count);

    std::vector<uint8_t> Expected;
    for (int Index = 0; Index < Count; ++Index)
    {
        Expected.push_back(static_cast<uint8_t>(Index));
    }
    // Tags come back in send order, with none lost or repeated across the pass boundary.
    EXPECT_EQ(Expected, FirstBytes(Handler.Received));
}

TEST_F(LinuxSocketMasterTest, EmptyDatagramIsNotDispatchedAndWhatCameWithItIsKept)
{
    CLinuxSocketMaster Receiver(0);
    CRecordingRxHandler Handler;
    Enter(TwoHostNetwork::e_HostB);
    ASSERT_GE(Receiver.GetUDPSocket(Interface(c_BEth1), Endpoint(c_BEth1, 6000), Rx, &Handler), 0);
    CLinuxSocketMaster Sender(0);
    Enter(TwoHostNetwork::e_HostA);
    const int Socket = Sender.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6001), Tx, nullptr);
    ASSERT_GE(Socket, 0);
    // Empty datagrams are interleaved with tagged ones, so a skipped empty read must not drop the
    // datagram that follows it.
    ASSERT_TRUE(Send(Sender, Socket, {}, Endpoint(c_BEth1, 6000)));
    ASSERT_TRUE(Send(Sender, Socket, {9}, Endpoint(c_BEth1, 6000)));
    ASSERT_TRUE(Send(Sender, Socket, {}, Endpoint(c_BEth1, 6000)));
    ASSERT_TRUE(Send(Sender, Socket, {8}, Endpoint(c_BEth1, 6000)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // Read in one batch or several, nothing but the empty ones is lost.
    ReceiveUntil(Receiver, Handler, 2);
    // Only the two non-empty datagrams arrive, still in send order.
    EXPECT_EQ((std::vector<uint8_t>{9, 8}), FirstBytes(Handler.Received));
}

TEST_F(LinuxSocketMasterTest, OneBatchHoldsDatagramsOfEverySizeWhole)
{
    CLinuxSocketMaster Receiver(0);
    CRecordingRxHandler Handler;
    Enter(TwoHostNetwork::e_HostB);
    const int ReceiveSocket = Receiver.GetUDPSocket(Interface(c_BEth1), Endpoint(c_BEth1, 6000), Rx, &Handler);
    ASSERT_GE(ReceiveSocket, 0);
    // Room for two of the largest in the queue at once.
    const int QueueBytes = 2 << 20;
    // SO_RCVBUFFORCE, unlike SO_RCVBUF, ignores the system's cap on receive buffers but needs
    // privilege. 2 << 20 is 2 MiB.
    ASSERT_EQ(0, setsockopt(ReceiveSocket, SOL_SOCKET, SO_RCVBUFFORCE, &QueueBytes, sizeof(QueueBytes)));
    CLinuxSocketMaster Sender(0);
    Enter(TwoHostNetwork::e_HostA);
    const int Socket = Sender.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6001), Tx, nullptr);
    ASSERT_GE(Socket, 0);

    // Queued together, so that one read takes them all: each lands in its own
    // slot, and the largest must not spill into its neighbours.
    const size_t Sizes[] = {64, 65507, 1, 9000, 1400, 65507, 2};
    std::vector<std::vector<uint8_t>> Sent;
    for (size_t Index = 0; Index < std::size(Sizes); ++Index)
    {
        Sent.push_back(Pattern(Sizes[Index], static_cast<uint8_t>(Index + 1)));
        ASSERT_TRUE(Send(Sender, Socket, Sent.back(), Endpoint(c_BEth1, 6000)));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // One pass only: the assertion below needs all seven datagrams from that single pass.
    Receiver.ProcessSockets(1);

    ASSERT_EQ(Sent.size(), Handler.Received.size());
    for (size_t Index = 0; Index < Sent.size(); ++Index)
    {
        SCOPED_TRACE(Index);
        EXPECT_EQ(Sizes[Index], Handler.Received[Index].Data.size());
        EXPECT_TRUE(Handler.Received[Index].Data == Sent[Index]);
        // Every datagram in the batch keeps its own source endpoint.
        EXPECT_EQ(Endpoint(c_AEth1, 6001), Handler.Received[Index].From);
    }

    // The slots are used again for the next batch, which must not show the
    // remains of the last.
    Handler.Received.clear();
    // Pattern(3, 0x40) is 0x40 0x47 0x4E. A slot that last held a 65507-byte datagram must now
    // report exactly these three bytes.
    ASSERT_TRUE(Send(Sender, Socket, Pattern(3, 0x40), Endpoint(c_BEth1, 6000)));
    ReceiveUntil(Receiver, Handler, 1);
    ASSERT_EQ(1u, Handler.Received.size());
    EXPECT_TRUE(Handler.Received[0].Data == Pattern(3, 0x40));
}

TEST_F(LinuxSocketMasterTest, RelayedBatchArrivesInOrderPastADatagramThatCannotBeSent)
{
    // The relay on host A: from its eth1 port 6000 on to host B, port 7000,
    // except the fifth datagram, which it sends to port 0 (no datagram can
    // go there).
    CLinuxSocketMaster Relay(0);
    CRecordingRxHandler Relayed;
    // The relay runs on host A, where the fixture left the thread.
    ASSERT_GE(Relay.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6000), Rx, &Relayed), 0);
    const int RelayTx = Relay.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6002), Tx, nullptr);
    ASSERT_GE(RelayTx, 0);
    // Runs while the relay's pass dispatches each datagram, so forwarding happens inside
    // ProcessSockets.
    Relayed.Hook = [&](Datagram_t& Datagram)
    {
        // Data[0] is the datagram's index, since Pattern puts the seed in byte 0. Index 5 is sent
        // to port 0, and the other 29 go to port 7000.
        Datagram.To = Endpoint(c_BEth1, Datagram.Data[0] == 5 ? 0 : 7000);
        Relay.Forward(RelayTx, Datagram);
    };

    CLinuxSocketMaster Display(0);
    CRecordingRxHandler Displayed;
    Enter(TwoHostNetwork::e_HostB);
    ASSERT_GE(Display.GetUDPSocket(Interface(c_BEth1), Endpoint(c_BEth1, 7000), Rx, &Displayed), 0);
    const int Source = Display.GetUDPSocket(Interface(c_BEth1), Endpoint(c_BEth1, 6001), Tx, nullptr);
    ASSERT_GE(Source, 0);

    const int Count = 30;
    for (int Index = 0; Index < Count; ++Index)
    {
        ASSERT_TRUE(Send(Display, Source, Pattern(1400, static_cast<uint8_t>(Index)), Endpoint(c_AEth1, 6000)));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // One pass must record all 30 datagrams, including the one whose forward fails, as the
    // assertion on the next line checks.
    Relay.ProcessSockets(1);
    ASSERT_EQ(static_cast<size_t>(Count), Relayed.Received.size());
    // Count - 1 is 29, because index 5 never reaches host B.
    ReceiveUntil(Display, Displayed, Count - 1);

    std::vector<uint8_t> Expected;
    for (int Index = 0; Index < Count; ++Index)
    {
        if (Index != 5)
        {
            Expected.push_back(static_cast<uint8_t>(Index));
        }
    }
    EXPECT_EQ(Expected, FirstBytes(Displayed.Received));
    ASSERT_FALSE(Displayed.Received.empty());
    // The relayed copy carries the relay's transmit endpoint, port 6002, not the display's source
    // port 6001.
    EXPECT_EQ(Endpoint(c_AEth1, 6002), Displayed.Received[0].From);
    // The last datagram arrives whole after the failed one; index 29 is checked against
    // Pattern(1400, 29).
    EXPECT_TRUE(Displayed.Received.back().Data == Pattern(1400, Count - 1));
}

TEST_F(LinuxSocketMasterTest, ReceiveSocketOpenedBetweenPassesIsWaitedOn)
{
    CLinuxSocketMaster Receiver(0);
    CRecordingRxHandler First;
    CRecordingRxHandler Later;
    Enter(TwoHostNetwork::e_HostB);
    ASSERT_GE(Receiver.GetUDPSocket(Interface(c_BEth1), Endpoint(c_BEth1, 6000), Rx, &First), 0);
    CLinuxSocketMaster Sender(0);
    Enter(TwoHostNetwork::e_HostA);
    const int Socket = Sender.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6001), Tx, nullptr);
    ASSERT_GE(Socket, 0);
    ASSERT_TRUE(Send(Sender, Socket, {1}, Endpoint(c_BEth1, 6000)));
    ReceiveUntil(Receiver, First, 1);
    ASSERT_EQ(1u, First.Received.size());

    // A socket that had only the transmit role gains the receive role too.
    Enter(TwoHostNetwork::e_HostB);
    const IPEndpoint_t Added = Endpoint(c_BEth1, 6003);
    ASSERT_GE(Receiver.GetUDPSocket(Interface(c_BEth1), Added, Tx, nullptr), 0);
    // A brand-new receive socket, opened between passes.
    ASSERT_GE(Receiver.GetUDPSocket(Interface(c_BEth1), Endpoint(c_BEth1, 6004), Rx, &Later), 0);
    ASSERT_GE(Receiver.GetUDPSocket(Interface(c_BEth1), Added, Rx, &Later), 0);
    ASSERT_TRUE(Send(Sender, Socket, {2}, Endpoint(c_BEth1, 6004)));
    // One datagram goes to each of the two sockets that gained the receive role after the first
    // pass.
    ASSERT_TRUE(Send(Sender, Socket, {3}, Added));

    ReceiveUntil(Receiver, Later, 2);
    std::vector<uint8_t> Arrived = FirstBytes(Later.Received);
    // Sorted because the order across two different sockets is not fixed.
    std::sort(Arrived.begin(), Arrived.end());
    EXPECT_EQ((std::vector<uint8_t>{2, 3}), Arrived);
}

TEST_F(LinuxSocketMasterTest, WaitEndsAfterTheTimeoutWhenNothingArrives)
{
    CLinuxSocketMaster Master(0);
    CRecordingRxHandler Handler;
    ASSERT_GE(Master.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6000), Rx, &Handler), 0);

    const auto Start = std::chrono::steady_clock::now();
    Master.ProcessSockets(1);
    const auto Elapsed = std::chrono::steady_clock::now() - Start;

    // With nothing queued, a pass with argument 1 lasts about a second; the bounds allow for
    // scheduling slack.
    EXPECT_GE(Elapsed, std::chrono::milliseconds(900));
    EXPECT_LT(Elapsed, std::chrono::seconds(5));
    EXPECT_TRUE(Handler.Received.empty());
}

TEST_F(LinuxSocketMasterTest, DestroyingTheMasterClosesItsSockets)
{
    int Socket = -1;
    {
        CLinuxSocketMaster Master(0);
        Socket = Master.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6000), Rx | Tx, nullptr);
        ASSERT_GE(Socket, 0);
        // fcntl with F_GETFD fails with -1 only on a descriptor that is not open.
        ASSERT_NE(-1, fcntl(Socket, F_GETFD));
    }
    EXPECT_EQ(-1, fcntl(Socket, F_GETFD));
}

TEST_F(LinuxSocketMasterTest, LastReleaseClosesTheSocketAndFreesItsEndpoint)
{
    CLinuxSocketMaster Master(0);
    const int Socket = Master.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6000), Rx, nullptr);
    ASSERT_GE(Socket, 0);
    // Asking again for the same endpoint returns the same descriptor, so two releases are needed.
    ASSERT_EQ(Socket, Master.GetUDPSocket(Interface(c_AEth1), Endpoint(c_AEth1, 6000), Tx, nullptr));
    // Not handed on to the commands the daemons run.
    EXPECT_EQ(FD_CLOEXEC, fcntl(Socket, F_GETFD) & FD_CLOEXEC);

    // The first release leaves the descriptor open, and the second closes it.
    ASSERT_TRUE(Master.ReleaseUDPSocket(Socket));
    EXPECT_NE(-1, fcntl(Socket, F_GETFD));
    ASSERT_TRUE(Master.ReleaseUDPSocket(Socket));
    EXPECT_EQ(-1, fcntl(Socket, F_GETFD));

    // The port is free: a program that does not share ports can have it.
    const int Other = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(Other, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(c_AEth1);
    Address.sin_port = htons(6000);
    EXPECT_EQ(0, bind(Other, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)));
    close(Other);
}
