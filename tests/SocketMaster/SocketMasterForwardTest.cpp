/*
 * Tests the relay path, where a handler on a receive socket readdresses each datagram and passes
 * it to Forward on a transmit socket. In batch mode, what one socket's reads relay must leave as a
 * single SendBatch before the next socket is read; single-call mode must send each datagram in
 * order. A direct SendTo from inside a relay must go after what was forwarded before it, and
 * invalid datagrams must never be sent.
 */
#include "SocketMasterTestData.h"
#include "fakes/CFakeSocketMaster.h"
#include "fakes/CRecordingRxHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SocketMasterTestData;

namespace
{
const uint32_t Tx = ISocketMaster::e_Socket_Tx;
const uint32_t Rx = ISocketMaster::e_Socket_Rx;
const IPEndpoint_t c_Display = Endpoint(0xE8010201, 2574);

// Keeps only logged calls whose names begin with Send, such as SendBatch and SendDatagram.
std::vector<std::string> SendCalls(const CFakeSocketMaster& Fake)
{
    std::vector<std::string> Result;
    for (const std::string& Call : Fake.Calls())
    {
        if (Call.compare(0, 4, "Send") == 0)
        {
            Result.push_back(Call);
        }
    }
    return Result;
}

// Payload indexes of everything the fake sent, in send order.
std::vector<int> SentIndices(const CFakeSocketMaster& Fake)
{
    std::vector<int> Result;
    for (const Datagram_t& Datagram : Fake.Sent())
    {
        Result.push_back(IndexOf(Datagram));
    }
    return Result;
}

// A relay as the bridge is one: every datagram of the receiving socket goes
// on through the transmitting socket.
class SocketMasterForwardTest : public testing::Test
{
protected:
    SocketMasterForwardTest()
    {
        // Both sockets are opened here, so the receive socket is 3 and the transmit socket 4, as
        // the expected calls show.
        m_RxSocket = m_Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5800), Rx, &m_Relay);
        m_TxSocket = m_Fake.GetUDPSocket(Interface(c_Wlan0Address), Endpoint(c_Wlan0Address, 5801), Tx, nullptr);
        m_Relay.Hook = [this](Datagram_t& Datagram)
        {
            Datagram.To = c_Display;
            m_Fake.Forward(m_TxSocket, Datagram);
        };
    }

    void QueueRange(int Socket, int First, int Last)
    {
        for (int Index = First; Index <= Last; ++Index)
        {
            m_Fake.Queue(Socket, Payload(Index), c_Peer);
        }
    }

    CFakeSocketMaster m_Fake;
    CRecordingRxHandler m_Relay;
    int m_RxSocket = -1;
    int m_TxSocket = -1;
};
} // namespace

TEST_F(SocketMasterForwardTest, WhatOnePassRelaysLeavesInOneBatchBeforeTheNextSocketIsRead)
{
    CRecordingRxHandler Other;
    const int OtherSocket = m_Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5900), Rx, &Other);
    QueueRange(m_RxSocket, 1, 3);
    m_Fake.Queue(OtherSocket, Payload(9), c_Peer);
    m_Fake.ClearCalls();

    m_Fake.ProcessSockets(1);

    // Socket 4, transmit only, is not waited on; the three datagrams relayed from socket 3 leave
    // in one SendBatch before socket 5 is read.
    const std::vector<std::string> Expected = {
        "WaitForSockets({3 5}, 1)", "ReceiveBatch(3, 100) = 3",
        "SendBatch(4, [0xe8010201:2574 2 bytes, 0xe8010201:2574 2 bytes, 0xe8010201:2574 2 bytes])",
        "ReceiveBatch(5, 100) = 1"};
    EXPECT_EQ(Expected, m_Fake.Calls());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), SentIndices(m_Fake));
}

TEST_F(SocketMasterForwardTest, SingleCallsSendEachRelayedDatagramInOrder)
{
    m_Fake.SingleCalls(true);
    QueueRange(m_RxSocket, 1, 3);

    m_Fake.ProcessSockets(1);

    // In single-call mode each Forward becomes its own SendDatagram.
    EXPECT_EQ(std::vector<std::string>(3, "SendDatagram(4, 0xe8010201:2574, 2 bytes)"), SendCalls(m_Fake));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), SentIndices(m_Fake));
}

TEST_F(SocketMasterForwardTest, ImmediateSendGoesAfterWhatWasRelayedBeforeIt)
{
    // The bridge's notice to the manager goes out from within a relay.
    m_Relay.Hook = [this](Datagram_t& Datagram)
    {
        Datagram.To = c_Display;
        m_Fake.Forward(m_TxSocket, Datagram);
        if (IndexOf(Datagram) == 2)
        {
            Datagram_t Notice;
            Notice.Valid = true;
            Notice.Data = Payload(100);
            Notice.To = Endpoint(c_Eth1Address, 5190);
            EXPECT_TRUE(m_Fake.SendTo(m_TxSocket, Notice));
        }
    };
    QueueRange(m_RxSocket, 1, 3);

    m_Fake.ProcessSockets(1);

    // Sent order 1, 2, 100, 3: what was forwarded before the immediate send goes out ahead of it.
    EXPECT_EQ((std::vector<int>{1, 2, 100, 3}), SentIndices(m_Fake));
}

TEST_F(SocketMasterForwardTest, DatagramRelayedTwiceReachesBothDestinations)
{
    const IPEndpoint_t Second = Endpoint(0xE8010202, 2574);
    m_Relay.Hook = [&](Datagram_t& Datagram)
    {
        Datagram.To = c_Display;
        m_Fake.Forward(m_TxSocket, Datagram);
        Datagram.To = Second;
        m_Fake.Forward(m_TxSocket, Datagram);
    };
    QueueRange(m_RxSocket, 1, 2);

    m_Fake.ProcessSockets(1);

    // Four sends, Display then Second for each datagram; each keeps the To it had at its Forward
    // call.
    ASSERT_EQ(4u, m_Fake.Sent().size());
    const IPEndpoint_t ExpectedTo[] = {c_Display, Second, c_Display, Second};
    for (size_t Index = 0; Index < 4; ++Index)
    {
        SCOPED_TRACE(Index);
        EXPECT_EQ(ExpectedTo[Index], m_Fake.Sent()[Index].To);
        // Index / 2 maps sends 0 and 1 to datagram 1, and sends 2 and 3 to datagram 2.
        EXPECT_EQ(static_cast<int>(1 + Index / 2), IndexOf(m_Fake.Sent()[Index]));
    }
}

TEST_F(SocketMasterForwardTest, OtherDatagramsAreSentAtOnceAndInvalidOnesNever)
{
    struct Case_t
    {
        const char* Name;
        bool bValid;
        std::vector<std::string> Expected;
    };
    const Case_t Cases[] = {
        {"valid", true, {"SendDatagram(4, 0xe8010201:2574, 2 bytes)"}},
        {"not valid", false, {}},
    };
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        m_Fake.ClearCalls();
        Datagram_t Own;
        Own.Valid = Case.bValid;
        Own.Data = Payload(7);
        Own.To = c_Display;

        // Outside a pass, Forward sends a valid datagram at once as a single SendDatagram and
        // sends nothing for an invalid one.
        m_Fake.Forward(m_TxSocket, Own);

        EXPECT_EQ(Case.Expected, m_Fake.Calls());
    }

    // Nor is a relayed datagram that its handler marked not valid.
    m_Relay.Hook = [this](Datagram_t& Datagram)
    {
        Datagram.Valid = IndexOf(Datagram) != 2;
        m_Fake.Forward(m_TxSocket, Datagram);
    };
    QueueRange(m_RxSocket, 1, 3);
    m_Fake.ClearCalls();
    m_Fake.ProcessSockets(1);
    EXPECT_EQ(1u, m_Fake.CallsOf("SendBatch").size());
    // Sent still holds payload 7 from the loop above, then 1 and 3; payload 2, marked invalid, was
    // left out of the one batch.
    EXPECT_EQ((std::vector<int>{7, 1, 3}), SentIndices(m_Fake));
}

TEST_F(SocketMasterForwardTest, EveryBatchOfABudgetPassIsSentBeforeTheNextPass)
{
    // Queues c_MaxReadsPerPass + 5 datagrams, so the first pass relays a full budget and the
    // second the five left over.
    QueueRange(m_RxSocket, 0, CSocketMaster::c_MaxReadsPerPass + 4);

    m_Fake.ProcessSockets(1);
    // The first pass's batch is already sent when ProcessSockets returns, not held for the next
    // pass.
    EXPECT_EQ(static_cast<size_t>(CSocketMaster::c_MaxReadsPerPass), m_Fake.Sent().size());
    m_Fake.ProcessSockets(1);

    std::vector<int> Expected;
    for (int Index = 0; Index <= CSocketMaster::c_MaxReadsPerPass + 4; ++Index)
    {
        Expected.push_back(Index);
    }
    EXPECT_EQ(Expected, SentIndices(m_Fake));
    // One SendBatch per pass.
    EXPECT_EQ(2u, m_Fake.CallsOf("SendBatch").size());
}
