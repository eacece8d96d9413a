/*
 * Tests how CSocketMaster's receive pass hands datagrams to handlers, run twice through the fake:
 * once with batch reads and once with one datagram per call. It covers the addresses a datagram
 * carries and the order in which sockets are waited on and read. It also covers dropping datagrams
 * sent from one of our own transmit endpoints, the per-socket read budget, read and wait failures,
 * and changes a handler makes while a pass is running.
 */
#include "SocketMasterTestData.h"
#include "fakes/CFakeSocketMaster.h"
#include "fakes/CRecordingRxHandler.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SocketMasterTestData;

namespace
{
const uint32_t Tx = ISocketMaster::e_Socket_Tx;
const uint32_t Rx = ISocketMaster::e_Socket_Rx;

// Maps received datagrams back to the indexes their payloads were built from, for order checks.
std::vector<int> Indices(const std::vector<Datagram_t>& Datagrams)
{
    std::vector<int> Result;
    for (const Datagram_t& Datagram : Datagrams)
    {
        Result.push_back(IndexOf(Datagram));
    }
    return Result;
}

// Inclusive at both ends: Range(0, 99) has 100 entries.
std::vector<int> Range(int First, int Last)
{
    std::vector<int> Result;
    for (int Index = First; Index <= Last; ++Index)
    {
        Result.push_back(Index);
    }
    return Result;
}

// Every promise holds whether the platform reads and sends in batches or
// one datagram per call (the parameter: single calls).
class SocketMasterDispatchTest : public testing::TestWithParam<bool>
{
protected:
    // The mode is fixed in the constructor, so every call in the test body sees the same one; true
    // means single calls.
    SocketMasterDispatchTest() { m_Fake.SingleCalls(GetParam()); }

    // Opens a receive-only socket at c_Eth1Address and Port for the given handler.
    int Listen(uint16_t Port, ISocketMaster::IRxHandler* pHandler)
    {
        return m_Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, Port), Rx, pHandler);
    }

    CFakeSocketMaster m_Fake;
    CRecordingRxHandler m_Handler;
};
} // namespace

INSTANTIATE_TEST_SUITE_P(Platforms, SocketMasterDispatchTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& Info)
                         { return Info.param ? "SingleCalls" : "Batches"; });

TEST_P(SocketMasterDispatchTest, ReceivedDatagramCarriesSourceAndBindEndpoint)
{
    // To is the socket's bind endpoint, here the group and port, not anything taken from the
    // queued entry.
    const int Socket = m_Fake.GetUDPSocket(c_Eth1, Endpoint(c_Group, 5800), Rx, &m_Handler);
    m_Fake.Queue(Socket, {0xAA, 0xBB, 0xCC}, c_Peer);

    m_Fake.ProcessSockets(1);

    ASSERT_EQ(1u, m_Handler.Received.size());
    const Datagram_t& Datagram = m_Handler.Received[0];
    EXPECT_TRUE(Datagram.Valid);
    EXPECT_EQ((std::vector<uint8_t>{0xAA, 0xBB, 0xCC}), Datagram.Data);
    EXPECT_EQ(c_Peer, Datagram.From);
    EXPECT_EQ(Endpoint(c_Group, 5800), Datagram.To);
}

TEST_P(SocketMasterDispatchTest, WaitCoversReceiveSocketsInAscendingOrderAndReadsFollowIt)
{
    // Descriptors are handed out against creation order: 9, then 4, then 6, the last one
    // transmit-only.
    m_Fake.SetNextDescriptor(9);
    const int High = Listen(5800, &m_Handler);
    m_Fake.SetNextDescriptor(4);
    const int Low = Listen(5801, &m_Handler);
    m_Fake.SetNextDescriptor(6);
    m_Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5802), Tx, &m_Handler);
    m_Fake.Queue(High, Payload(9), c_Peer);
    m_Fake.Queue(Low, Payload(4), c_Peer);
    m_Fake.ClearCalls();

    m_Fake.ProcessSockets(7);

    // The wait lists only receive sockets, ascending, so 6 is absent; reads follow that order, 4
    // before 9, and in single-call mode each socket needs one extra ReceiveFrom to find its queue
    // empty.
    const std::vector<std::string> Expected =
        GetParam() ? std::vector<std::string>{"WaitForSockets({4 9}, 7)", "ReceiveFrom(4)", "ReceiveFrom(4)",
                                              "ReceiveFrom(9)", "ReceiveFrom(9)"}
                   : std::vector<std::string>{"WaitForSockets({4 9}, 7)", "ReceiveBatch(4, 100) = 1",
                                              "ReceiveBatch(9, 100) = 1"};
    EXPECT_EQ(Expected, m_Fake.Calls());
    EXPECT_EQ((std::vector<int>{4, 9}), Indices(m_Handler.Received));
}

TEST_P(SocketMasterDispatchTest, NothingIsReadWhenTheWaitFails)
{
    const int Socket = Listen(5800, &m_Handler);
    m_Fake.Queue(Socket, Payload(1), c_Peer);
    // With the wait failing, the queued datagram stays put for a later pass.
    m_Fake.FailWait(true);

    m_Fake.ProcessSockets(1);

    EXPECT_TRUE(m_Fake.CallsOf("ReceiveFrom").empty());
    EXPECT_EQ(1u, m_Fake.Waiting(Socket));
}

TEST_P(SocketMasterDispatchTest, OwnTransmissionsAreDroppedOthersDispatched)
{
    const int Socket = Listen(5800, &m_Handler);
    m_Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 6001), Tx, nullptr);
    // Transmit endpoints are now 6001 on c_Eth1Address and 6002 on the group; a datagram from
    // either counts as our own.
    m_Fake.GetUDPSocket(c_Eth1, Endpoint(c_Group, 6002), Rx | Tx, nullptr);
    struct Case_t
    {
        IPEndpoint_t From;
        bool bDispatched;
    };
    // Only an exact address-and-port match with a transmitting socket is dropped; the same address
    // with another port, or the same port from another address, is delivered.
    const Case_t Cases[] = {
        {Endpoint(c_Eth1Address, 6001), false},
        {Endpoint(c_Group, 6002), false},
        {Endpoint(c_Eth1Address, 6003), true},
        {Endpoint(c_PeerAddress, 6001), true},
        // A receive-only socket's endpoint is not a sender of ours.
        {Endpoint(c_Eth1Address, 5800), true},
    };
    std::vector<int> Expected;
    for (int Index = 0; Index < static_cast<int>(std::size(Cases)); ++Index)
    {
        m_Fake.Queue(Socket, Payload(Index), Cases[Index].From);
        if (Cases[Index].bDispatched)
        {
            Expected.push_back(Index);
        }
    }

    m_Fake.ProcessSockets(1);

    EXPECT_EQ(Expected, Indices(m_Handler.Received));
    // Dropped datagrams are still read off the queue, leaving nothing behind.
    EXPECT_EQ(0u, m_Fake.Waiting(Socket));
}

TEST_P(SocketMasterDispatchTest, BudgetLeavesTheRestQueuedForTheNextPass)
{
    const int Socket = Listen(5800, &m_Handler);
    // Queues one more than the budget; the checks below expect 100 reads per pass, so datagram 100
    // must wait.
    for (int Index = 0; Index <= CSocketMaster::c_MaxReadsPerPass; ++Index)
    {
        m_Fake.Queue(Socket, Payload(Index), c_Peer);
    }

    m_Fake.ProcessSockets(1);
    EXPECT_EQ(Range(0, 99), Indices(m_Handler.Received));
    if (GetParam())
    {
        // Exactly 100 ReceiveFrom calls: the budget ends the loop before any empty read.
        EXPECT_EQ(100u, m_Fake.CallsOf("ReceiveFrom").size());
    }
    else
    {
        EXPECT_EQ(std::vector<std::string>{"ReceiveBatch(3, 100) = 100"}, m_Fake.CallsOf("ReceiveBatch"));
    }
    EXPECT_EQ(1u, m_Fake.Waiting(Socket));

    m_Fake.ProcessSockets(1);
    EXPECT_EQ(Range(0, 100), Indices(m_Handler.Received));
}

TEST_P(SocketMasterDispatchTest, BudgetCountsDroppedOwnTransmissionsToo)
{
    // A flood of our own looped-back multicast must not hold the pass.
    const int Socket = Listen(5800, &m_Handler);
    const IPEndpoint_t Own = Endpoint(c_Eth1Address, 6001);
    m_Fake.GetUDPSocket(c_Eth1, Own, Tx, nullptr);
    // A full budget of datagrams from our own endpoint, then one from the peer.
    for (int Index = 0; Index < CSocketMaster::c_MaxReadsPerPass; ++Index)
    {
        m_Fake.Queue(Socket, Payload(Index), Own);
    }
    m_Fake.Queue(Socket, Payload(500), c_Peer);

    m_Fake.ProcessSockets(1);
    // All reads of the pass were spent on drops, so the peer's datagram waits although nothing was
    // delivered.
    EXPECT_TRUE(m_Handler.Received.empty());
    EXPECT_EQ(1u, m_Fake.Waiting(Socket));

    m_Fake.ProcessSockets(1);
    EXPECT_EQ(std::vector<int>{500}, Indices(m_Handler.Received));
}

TEST_P(SocketMasterDispatchTest, EachSocketHasItsOwnBudget)
{
    const int First = Listen(5800, &m_Handler);
    const int Second = Listen(5801, &m_Handler);
    // 150 on each socket against a budget per socket: each delivers 100, the first socket wholly
    // before the second, and keeps 50.
    for (int Index = 0; Index < 150; ++Index)
    {
        m_Fake.Queue(First, Payload(Index), c_Peer);
        m_Fake.Queue(Second, Payload(1000 + Index), c_Peer);
    }

    m_Fake.ProcessSockets(1);

    std::vector<int> Expected = Range(0, 99);
    const std::vector<int> FromSecond = Range(1000, 1099);
    Expected.insert(Expected.end(), FromSecond.begin(), FromSecond.end());
    EXPECT_EQ(Expected, Indices(m_Handler.Received));
    EXPECT_EQ(50u, m_Fake.Waiting(First));
    EXPECT_EQ(50u, m_Fake.Waiting(Second));
}

TEST_P(SocketMasterDispatchTest, FailedReadEndsOnlyThatSocketsPass)
{
    const int First = Listen(5800, &m_Handler);
    const int Second = Listen(5801, &m_Handler);
    m_Fake.Queue(First, Payload(1), c_Peer);
    // The failure ends reads on First after payload 1, yet Second is still read in the same pass;
    // payload 2 comes in the next pass.
    m_Fake.QueueReadFailure(First);
    m_Fake.Queue(First, Payload(2), c_Peer);
    m_Fake.Queue(Second, Payload(3), c_Peer);

    m_Fake.ProcessSockets(1);
    EXPECT_EQ((std::vector<int>{1, 3}), Indices(m_Handler.Received));

    m_Fake.ProcessSockets(1);
    EXPECT_EQ((std::vector<int>{1, 3, 2}), Indices(m_Handler.Received));
}

TEST_P(SocketMasterDispatchTest, HandlerChangesToTheDatagramDoNotLeakIntoTheNext)
{
    const int Socket = Listen(5800, &m_Handler);
    m_Handler.Hook = [](Datagram_t& Datagram)
    {
        // What a relay does: readdress the datagram and reuse it.
        Datagram.To = Endpoint(0x01020304, 9);
        Datagram.Data.assign(4000, 0xEE);
        Datagram.Valid = false;
    };
    m_Fake.Queue(Socket, Payload(1), c_Peer);
    m_Fake.Queue(Socket, Payload(2), Endpoint(c_PeerAddress, 6001));

    m_Fake.ProcessSockets(1);

    ASSERT_EQ(2u, m_Handler.Received.size());
    const Datagram_t& Second = m_Handler.Received[1];
    EXPECT_EQ(2, IndexOf(Second));
    // The second datagram arrives with Valid, From and To of its own, so nothing the hook set on
    // the first survives into it.
    EXPECT_TRUE(Second.Valid);
    EXPECT_EQ(Endpoint(c_PeerAddress, 6001), Second.From);
    EXPECT_EQ(Endpoint(c_Eth1Address, 5800), Second.To);
}

TEST_P(SocketMasterDispatchTest, SocketsOpenedInsideOnRxAreServedFromTheNextPass)
{
    const int Socket = Listen(5800, &m_Handler);
    CRecordingRxHandler Opened;
    // Enough new records to move the socket table while a pass reads from it.
    const int NewPerDatagram = 20;
    const int Datagrams = 3;
    int NextPort = 7000;
    // Each dispatched datagram opens 20 receive sockets, 60 in all, numbered from Socket + 1
    // upward.
    m_Handler.Hook = [&](Datagram_t&)
    {
        for (int Count = 0; Count < NewPerDatagram; ++Count)
        {
            Listen(static_cast<uint16_t>(NextPort++), &Opened);
        }
    };
    for (int Index = 0; Index < Datagrams; ++Index)
    {
        m_Fake.Queue(Socket, Payload(Index), c_Peer);
    }
    // Entries are queued for the descriptors those sockets will get before the sockets exist.
    for (int NewSocket = Socket + 1; NewSocket <= Socket + NewPerDatagram * Datagrams; ++NewSocket)
    {
        m_Fake.Queue(NewSocket, Payload(NewSocket), c_Peer);
    }

    m_Fake.ProcessSockets(1);
    ASSERT_EQ(Range(0, Datagrams - 1), Indices(m_Handler.Received));
    // Every datagram from the first socket keeps its bind endpoint as To although the socket table
    // grew during the pass, and none of the new sockets is read in the pass that opened them.
    for (const Datagram_t& Datagram : m_Handler.Received)
    {
        EXPECT_EQ(Endpoint(c_Eth1Address, 5800), Datagram.To);
    }
    EXPECT_TRUE(Opened.Received.empty());

    m_Handler.Hook = nullptr;
    m_Fake.ProcessSockets(1);
    EXPECT_EQ(Range(Socket + 1, Socket + NewPerDatagram * Datagrams), Indices(Opened.Received));
    // In the next pass the new sockets are read in order, and the first one's bind port 7000 shows
    // up as To.
    EXPECT_EQ(Endpoint(c_Eth1Address, 7000), Opened.Received.front().To);
}

TEST_P(SocketMasterDispatchTest, HandlerChangedInsideOnRxTakesEffectForTheNextDatagram)
{
    struct Case_t
    {
        const char* Name;
        bool bReplace; // otherwise deregister
        std::vector<int> ToFirst;
        std::vector<int> ToReplacement;
    };
    // Replacing registers a second handler on the same bind endpoint, and datagrams after 0 go to
    // it. Deregistering First leaves datagrams 1 and 2 undelivered, yet all three are read off the
    // queue.
    const Case_t Cases[] = {
        {"replaced", true, {0}, {1, 2}},
        {"deregistered", false, {0}, {}},
    };
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        CFakeSocketMaster Fake;
        CRecordingRxHandler First;
        CRecordingRxHandler Replacement;
        const IPEndpoint_t Bind = Endpoint(c_Eth1Address, 5800);
        const int Socket = Fake.GetUDPSocket(c_Eth1, Bind, Rx, &First);
        First.Hook = [&](Datagram_t&)
        {
            if (Case.bReplace)
            {
                Fake.GetUDPSocket(c_Eth1, Bind, Rx, &Replacement);
            }
            else
            {
                Fake.Deregister(&First);
            }
        };
        for (int Index = 0; Index < 3; ++Index)
        {
            Fake.Queue(Socket, Payload(Index), c_Peer);
        }

        Fake.ProcessSockets(1);

        EXPECT_EQ(Case.ToFirst, Indices(First.Received));
        EXPECT_EQ(Case.ToReplacement, Indices(Replacement.Received));
        EXPECT_EQ(0u, Fake.Waiting(Socket));
    }
}
