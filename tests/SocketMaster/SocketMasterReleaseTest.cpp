/*
 * Tests how ReleaseUDPSocket gives back uses of sockets obtained from GetUDPSocket. The tests
 * drive a CFakeSocketMaster that logs each system call it is asked to make and queues datagrams
 * per descriptor. Every request for the same interface and bind endpoint counts as one use, so the
 * socket closes only on the last release. After that, SetTxLoopback, ReleaseUDPSocket and
 * ProcessSockets treat the descriptor as unknown. Further tests check three things: a released
 * sender stops being taken for an own endpoint, a handler that releases a socket mid-pass keeps
 * that socket from being read, and PrepareToReceive runs once and before the group join.
 */
#include "SocketMasterTestData.h"
#include "fakes/CFakeSocketMaster.h"
#include "fakes/CRecordingRxHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace SocketMasterTestData;

namespace
{
// Role bits are combined with |, so one request can ask for both roles.
const uint32_t Tx = ISocketMaster::e_Socket_Tx;
const uint32_t Rx = ISocketMaster::e_Socket_Rx;
// Every test that needs a plain unicast bind uses this eth1 endpoint.
const IPEndpoint_t c_Bind = Endpoint(c_Eth1Address, 5800);
} // namespace

TEST(SocketMasterReleaseTest, SocketClosesWhenItsLastUseIsGivenBack)
{
    CFakeSocketMaster Fake;
    CRecordingRxHandler Handler;
    // The first request creates the socket and attaches the handler; the transmit request below
    // must return the same descriptor, which makes two uses.
    const int Socket = Fake.GetUDPSocket(c_Eth1, c_Bind, Rx, &Handler);
    ASSERT_EQ(Socket, Fake.GetUDPSocket(c_Eth1, c_Bind, Tx, nullptr));

    // Only one of the two uses is given back, so nothing is closed and the socket still answers
    // and delivers.
    EXPECT_TRUE(Fake.ReleaseUDPSocket(Socket));
    EXPECT_TRUE(Fake.CallsOf("CloseSocket").empty());
    EXPECT_TRUE(Fake.SetTxLoopback(Socket));
    Fake.Queue(Socket, Payload(1), c_Peer);
    Fake.ProcessSockets(1);
    EXPECT_EQ(1u, Handler.Received.size());

    EXPECT_TRUE(Fake.ReleaseUDPSocket(Socket));
    // The second release drops the last use; 3 is the first descriptor the fake hands out.
    EXPECT_EQ(std::vector<std::string>{"CloseSocket(3)"}, Fake.CallsOf("CloseSocket"));
    EXPECT_TRUE(Fake.OpenSockets().empty());
    // Forgotten: no roles, no handler, nothing waited for or read.
    EXPECT_FALSE(Fake.SetTxLoopback(Socket));
    // A released descriptor is unknown, so a further release fails rather than counting below
    // zero.
    EXPECT_FALSE(Fake.ReleaseUDPSocket(Socket));
    // The datagram stays queued, and the wait set is empty because no known socket is left.
    Fake.Queue(Socket, Payload(2), c_Peer);
    Fake.ClearCalls();
    Fake.ProcessSockets(1);
    EXPECT_EQ(std::vector<std::string>{"WaitForSockets({}, 1)"}, Fake.Calls());
    EXPECT_EQ(1u, Handler.Received.size());

    // The endpoint can be had again, as a new socket set up afresh.
    Fake.ClearCalls();
    const int Again = Fake.GetUDPSocket(c_Eth1, c_Bind, Rx, &Handler);
    // The fake hands out a new descriptor rather than reusing 3, so 4 shows a fresh socket was
    // made.
    EXPECT_EQ(4, Again);
    // The full setup runs again, including PrepareToReceive for the receive role, because no
    // record of the old socket survived.
    EXPECT_EQ((std::vector<std::string>{"CreateSocket() = 4", "SetReuseAddr(4)", "BindSocket(4, 0xc0000201:5800)",
                                        "PrepareToReceive(4)"}),
              Fake.Calls());
}

TEST(SocketMasterReleaseTest, UnknownOrFailedSocketCannotBeGivenBack)
{
    // A failed bind still creates descriptor 3 and then closes it, so 3 must not be known
    // afterwards either.
    CFakeSocketMaster Fake;
    Fake.FailBind(c_Bind);
    const int Failed = Fake.GetUDPSocket(c_Eth1, c_Bind, Rx, nullptr);
    EXPECT_EQ(-1, Failed);
    EXPECT_FALSE(Fake.ReleaseUDPSocket(Failed));
    // Releasing the closed descriptor must not close it a second time; the single CloseSocket
    // below proves this.
    EXPECT_FALSE(Fake.ReleaseUDPSocket(3));
    EXPECT_EQ(std::vector<std::string>{"CloseSocket(3)"}, Fake.CallsOf("CloseSocket")); // the failed bind's
}

TEST(SocketMasterReleaseTest, ReleasedSenderIsNoLongerTakenForOwnTransmissions)
{
    // bSameEndpointSentElsewhere adds a second transmit socket on wlan0 bound to the same
    // endpoint; bDispatchedAfterRelease is whether the datagram after the release reaches the
    // handler.
    struct Case_t
    {
        const char* Name;
        bool bSameEndpointSentElsewhere;
        bool bDispatchedAfterRelease;
    };
    const Case_t Cases[] = {
        {"last sender of the endpoint", false, true},
        {"endpoint still sent from on another interface", true, false},
    };
    const IPEndpoint_t Sender = Endpoint(c_Eth1Address, 6000);
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        CFakeSocketMaster Fake;
        CRecordingRxHandler Handler;
        const int Listener = Fake.GetUDPSocket(c_Eth1, c_Bind, Rx, &Handler);
        const int Sending = Fake.GetUDPSocket(c_Eth1, Sender, Tx, nullptr);
        if (Case.bSameEndpointSentElsewhere)
            Fake.GetUDPSocket(Interface(c_Wlan0Address), Sender, Tx, nullptr);

        // A datagram whose source is an endpoint the master sends from is taken for its own
        // transmission and is not handed on.
        Fake.Queue(Listener, Payload(1), Sender);
        Fake.ProcessSockets(1);
        EXPECT_TRUE(Handler.Received.empty());

        // Once the only sender of that endpoint is released, its datagrams count as foreign; a
        // remaining wlan0 sender keeps them filtered.
        ASSERT_TRUE(Fake.ReleaseUDPSocket(Sending));
        Fake.Queue(Listener, Payload(2), Sender);
        Fake.ProcessSockets(1);
        EXPECT_EQ(Case.bDispatchedAfterRelease ? 1u : 0u, Handler.Received.size());
    }
}

TEST(SocketMasterReleaseTest, SocketReleasedByAHandlerIsNotReadInTheSamePass)
{
    CFakeSocketMaster Fake;
    CRecordingRxHandler First;
    CRecordingRxHandler Second;
    const int FirstSocket = Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5800), Rx, &First);
    const int SecondSocket = Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5801), Rx, &Second);
    // The handler of the first socket releases the second socket during the pass, after both
    // datagrams were queued.
    First.Hook = [&](Datagram_t&) { Fake.ReleaseUDPSocket(SecondSocket); };
    Fake.Queue(FirstSocket, Payload(1), c_Peer);
    Fake.Queue(SecondSocket, Payload(2), c_Peer);

    Fake.ProcessSockets(1);

    EXPECT_EQ(1u, First.Received.size());
    EXPECT_TRUE(Second.Received.empty());
    // The second datagram must stay queued, unread, because its socket was gone before the pass
    // reached it.
    EXPECT_EQ(1u, Fake.Waiting(SecondSocket));
    EXPECT_TRUE(Fake.CallsOf("ReceiveFrom(" + std::to_string(SecondSocket)).empty());
}

TEST(SocketMasterReleaseTest, SocketIsPreparedForReceivingOnceWhenFirstGivenTheReceiveRole)
{
    const struct
    {
        // Requests are the roles of successive requests for one group endpoint; Prepared is how
        // many PrepareToReceive calls are expected.
        const char* Name;
        std::vector<uint32_t> Requests;
        size_t Prepared;
    } Cases[] = {
        {"send only", {Tx, Tx}, 0},
        {"receive", {Rx, Rx | Tx, Rx}, 1},
        {"send, then receive", {Tx, Rx}, 1},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        CFakeSocketMaster Fake;
        for (uint32_t Roles : Case.Requests)
            Fake.GetUDPSocket(c_Eth1, Endpoint(c_Group, 5800), Roles, nullptr);
        const std::vector<std::string> Prepared = Fake.CallsOf("PrepareToReceive");
        EXPECT_EQ(Case.Prepared, Prepared.size());
        if (Case.Prepared != 0)
        {
            // Before the group is joined: nothing arrives unprepared.
            const std::vector<std::string>& Calls = Fake.Calls();
            // At gives the position of the first matching call in the log, so comparing positions
            // checks the order of two calls.
            const auto At = [&Calls](const std::string& Call)
            { return std::find(Calls.begin(), Calls.end(), Call) - Calls.begin(); };
            EXPECT_LT(At("PrepareToReceive(3)"), At("JoinGroup(3, 0xc0000201, 0xe8010101)"));
        }
    }
}
