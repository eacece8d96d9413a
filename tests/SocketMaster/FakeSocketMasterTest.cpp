/*
 * Exercises the fake socket master itself. It covers datagrams and read failures queued per
 * descriptor, the recorded call log, batch versus single-call mode, and knobs that make socket
 * creation or bind fail.
 */
#include "SocketMasterTestData.h"
#include "fakes/CFakeSocketMaster.h"
#include "fakes/CRecordingRxHandler.h"

#include <gtest/gtest.h>

using namespace SocketMasterTestData;

// The socket master's tests lean on this fake: prove it scripts and logs what
// they assume.

TEST(FakeSocketMasterTest, QueuedDatagramsComeOutInOrderThenReadsFail)
{
    CFakeSocketMaster Fake;
    CRecordingRxHandler Handler;
    const int Socket = Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5800), ISocketMaster::e_Socket_Rx, &Handler);
    // The first socket the fake hands out is descriptor 3.
    ASSERT_EQ(3, Socket);
    Fake.Queue(Socket, Payload(1), c_Peer);
    Fake.Queue(Socket, Payload(2), c_Peer);
    Fake.ClearCalls();

    Fake.ProcessSockets(1);

    ASSERT_EQ(2u, Handler.Received.size());
    EXPECT_EQ(1, IndexOf(Handler.Received[0]));
    EXPECT_EQ(2, IndexOf(Handler.Received[1]));
    EXPECT_EQ(0u, Fake.Waiting(Socket));
    // One wait, then one batch read that asks for up to 100 datagrams and logs how many it got,
    // here 2.
    EXPECT_EQ((std::vector<std::string>{"WaitForSockets({3}, 1)", "ReceiveBatch(3, 100) = 2"}), Fake.Calls());

    // The same through the single-datagram primitives.
    Fake.SingleCalls(true);
    Fake.Queue(Socket, Payload(3), c_Peer);
    Fake.ClearCalls();
    Fake.ProcessSockets(1);
    EXPECT_EQ(3, IndexOf(Handler.Received.back()));
    // One queued datagram still shows two ReceiveFrom calls, the second finding the queue empty.
    EXPECT_EQ((std::vector<std::string>{"WaitForSockets({3}, 1)", "ReceiveFrom(3)", "ReceiveFrom(3)"}), Fake.Calls());
}

TEST(FakeSocketMasterTest, BatchReadStopsAtAReadFailureAndConsumesIt)
{
    CFakeSocketMaster Fake;
    CRecordingRxHandler Handler;
    const int Socket = Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5800), ISocketMaster::e_Socket_Rx, &Handler);
    Fake.Queue(Socket, Payload(1), c_Peer);
    Fake.QueueReadFailure(Socket);
    Fake.Queue(Socket, Payload(2), c_Peer);
    Fake.ClearCalls();

    Fake.ProcessSockets(1);
    // The batch stops at the failure and returns 1; the failure entry itself is used up, so only
    // payload 2 waits for the next pass.
    EXPECT_EQ(std::vector<std::string>{"ReceiveBatch(3, 100) = 1"}, Fake.CallsOf("ReceiveBatch"));
    EXPECT_EQ(1u, Fake.Waiting(Socket));
    Fake.ProcessSockets(1);
    ASSERT_EQ(2u, Handler.Received.size());
    EXPECT_EQ(2, IndexOf(Handler.Received[1]));
}

TEST(FakeSocketMasterTest, WaitReportsOnlySocketsWithQueuedEntries)
{
    CFakeSocketMaster Fake;
    CRecordingRxHandler Handler;
    Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5800), ISocketMaster::e_Socket_Rx, &Handler);
    Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5801), ISocketMaster::e_Socket_Rx, &Handler);
    // Socket 4 holds only a failure entry yet counts as ready and is read, getting 0; socket 3,
    // with nothing queued, is waited on but never read.
    Fake.QueueReadFailure(4);
    Fake.ClearCalls();

    Fake.ProcessSockets(2);

    const std::vector<std::string> Expected = {"WaitForSockets({3 4}, 2)", "ReceiveBatch(4, 100) = 0"};
    EXPECT_EQ(Expected, Fake.Calls());
    EXPECT_TRUE(Handler.Received.empty());
}

TEST(FakeSocketMasterTest, KnobsFailTheirPrimitive)
{
    CFakeSocketMaster Fake;
    Fake.FailBind(Endpoint(c_Eth1Address, 5800));
    EXPECT_EQ(-1, Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5800), ISocketMaster::e_Socket_Tx, nullptr));
    Fake.AllowBind(Endpoint(c_Eth1Address, 5800));
    // Descriptor 3 went to the failed attempt, so the retry after AllowBind gets 4.
    EXPECT_EQ(4, Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5800), ISocketMaster::e_Socket_Tx, nullptr));

    Fake.FailCreate(true);
    EXPECT_EQ(-1, Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5801), ISocketMaster::e_Socket_Tx, nullptr));
    // With creation failing, bind is still tried, on descriptor -1, and logged with the address in
    // hex.
    EXPECT_EQ("BindSocket(-1, 0xc0000201:5801)", Fake.CallsOf("BindSocket").back());
}
