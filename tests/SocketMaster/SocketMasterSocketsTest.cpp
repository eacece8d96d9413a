/*
 * Tests GetUDPSocket, Deregister, SendTo and SetTxLoopback against CFakeSocketMaster, which logs
 * each system call as a string so that whole call sequences can be compared. A socket is
 * identified by interface address and bind endpoint; a different netmask or different roles still
 * get the same socket. Setup creates the socket, sets address reuse and binds. For a multicast
 * bind address it then selects the multicast interface for the transmit role, and prepares
 * receiving and joins the group for the receive role. Each step runs once, even when the roles
 * arrive over several requests. Failed creates and binds return -1 and keep nothing, while failed
 * multicast steps still leave a working socket.
 */
#include "SocketMasterTestData.h"
#include "fakes/CFakeSocketMaster.h"
#include "fakes/CRecordingRxHandler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace SocketMasterTestData;

namespace
{
const uint32_t Tx = ISocketMaster::e_Socket_Tx;
const uint32_t Rx = ISocketMaster::e_Socket_Rx;
const uint32_t Both = Tx | Rx;
} // namespace

TEST(SocketMasterTest, SocketIdentityIsInterfaceAddressAndBindEndpoint)
{
    // bSameSocket means the second request must return the first descriptor and no second
    // CreateSocket may happen.
    struct Case_t
    {
        const char* Name;
        IFDetails_t Interface;
        IPEndpoint_t Bind;
        uint32_t Roles;
        bool bSameSocket;
    };
    const IPEndpoint_t First = Endpoint(c_Eth1Address, 5800);
    // The interface netmask and the roles are not part of the identity, but the interface address,
    // bind address and port each are.
    const Case_t Cases[] = {
        {"identical request", c_Eth1, First, Rx, true},
        {"other netmask", Interface(c_Eth1Address, 0xFFFF0000), First, Rx, true},
        {"other roles", c_Eth1, First, Tx, true},
        {"other interface address", Interface(c_Wlan0Address), First, Rx, false},
        {"other bind address", c_Eth1, Endpoint(c_PeerAddress, 5800), Rx, false},
        {"other bind port", c_Eth1, Endpoint(c_Eth1Address, 5801), Rx, false},
    };
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        CFakeSocketMaster Fake;
        const int FirstSocket = Fake.GetUDPSocket(c_Eth1, First, Rx, nullptr);
        const int SecondSocket = Fake.GetUDPSocket(Case.Interface, Case.Bind, Case.Roles, nullptr);

        ASSERT_GE(FirstSocket, 0);
        ASSERT_GE(SecondSocket, 0);
        EXPECT_EQ(Case.bSameSocket, FirstSocket == SecondSocket);
        // Sharing is also checked by counting creates: one for a shared socket, two otherwise.
        EXPECT_EQ(Case.bSameSocket ? 1u : 2u, Fake.CallsOf("CreateSocket").size());
    }
}

TEST(SocketMasterTest, NewSocketIsMadeReusableThenBound)
{
    CFakeSocketMaster Fake;
    EXPECT_EQ(3, Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5800), Tx, nullptr));

    // Address reuse is set before the bind, and for a unicast bind with transmit only, nothing
    // follows the bind.
    const std::vector<std::string> Expected = {"CreateSocket() = 3", "SetReuseAddr(3)",
                                               "BindSocket(3, 0xc0000201:5800)"};
    EXPECT_EQ(Expected, Fake.Calls());
}

TEST(SocketMasterTest, MulticastSetupOnlyForMulticastBindAndRequestedRole)
{
    struct Case_t
    {
        // bJoin expects a JoinGroup call and bSelectInterface expects a SetMulticastIF call;
        // multicast setup happens only for the role it serves.
        uint32_t BindAddress;
        uint32_t Roles;
        bool bJoin;
        bool bSelectInterface;
    };
    const Case_t Cases[] = {
        {c_Group, Rx, true, false},       {c_Group, Tx, false, true},          {c_Group, Both, true, true},
        {0xE0000000, Both, true, true},   {0xEFFFFFFF, Both, true, true},      {0xDFFFFFFF, Both, false, false},
        {0xF0000000, Both, false, false}, {c_Eth1Address, Both, false, false}, {0, Both, false, false},
    };
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << Case.BindAddress << " roles " << Case.Roles);
        CFakeSocketMaster Fake;
        const int Socket = Fake.GetUDPSocket(c_Eth1, Endpoint(Case.BindAddress, 5800), Case.Roles, nullptr);
        ASSERT_EQ(3, Socket);

        char Group[16];
        // The fake logs addresses as unpadded lowercase hex, for example 0xe8010101; "0x" plus
        // eight digits and the terminator fit in 16 bytes.
        std::snprintf(Group, sizeof(Group), "0x%x", static_cast<unsigned>(Case.BindAddress));
        const std::vector<std::string> Joins = Fake.CallsOf("JoinGroup");
        const std::vector<std::string> Selections = Fake.CallsOf("SetMulticastIF");
        // JoinGroup takes the socket, the interface address and the group, in that order.
        EXPECT_EQ(Case.bJoin ? std::vector<std::string>{"JoinGroup(3, 0xc0000201, " + std::string(Group) + ")"}
                             : std::vector<std::string>{},
                  Joins);
        EXPECT_EQ(Case.bSelectInterface ? std::vector<std::string>{"SetMulticastIF(3, 0xc0000201)"}
                                        : std::vector<std::string>{},
                  Selections);
    }
}

TEST(SocketMasterTest, RoleAddedLaterIsSetUpOnceOnTheFirstInterface)
{
    CFakeSocketMaster Fake;
    const IPEndpoint_t Bind = Endpoint(c_Group, 5800);
    // The transmit request alone selects the multicast interface; the later receive request adds
    // the preparation and the join.
    const int Socket = Fake.GetUDPSocket(c_Eth1, Bind, Tx, nullptr);
    // Same address, other netmask: the record keeps the interface it was made with.
    EXPECT_EQ(Socket, Fake.GetUDPSocket(Interface(c_Eth1Address, 0xFF000000), Bind, Rx, nullptr));
    EXPECT_EQ(Socket, Fake.GetUDPSocket(c_Eth1, Bind, Both, nullptr));
    EXPECT_EQ(Socket, Fake.GetUDPSocket(c_Eth1, Bind, Rx, nullptr));

    // Each multicast step appears once even though receive was asked for three times, and the join
    // comes after the preparation.
    const std::vector<std::string> Expected = {"CreateSocket() = 3",
                                               "SetReuseAddr(3)",
                                               "BindSocket(3, 0xe8010101:5800)",
                                               "SetMulticastIF(3, 0xc0000201)",
                                               "PrepareToReceive(3)",
                                               "JoinGroup(3, 0xc0000201, 0xe8010101)"};
    EXPECT_EQ(Expected, Fake.Calls());
}

TEST(SocketMasterTest, FailedMulticastSetupStillGivesAWorkingSocket)
{
    CFakeSocketMaster Fake;
    // Both multicast steps are made to fail; each is still attempted once, and the socket is kept.
    Fake.FailJoin(true);
    Fake.FailSetMulticastIF(true);
    CRecordingRxHandler Handler;
    const int Socket = Fake.GetUDPSocket(c_Eth1, Endpoint(c_Group, 5800), Both, &Handler);
    ASSERT_EQ(3, Socket);
    EXPECT_EQ(1u, Fake.CallsOf("JoinGroup").size());
    EXPECT_EQ(1u, Fake.CallsOf("SetMulticastIF").size());

    Fake.Queue(Socket, Payload(1), c_Peer);
    Fake.ProcessSockets(1);
    EXPECT_EQ(1u, Handler.Received.size());
    EXPECT_TRUE(Fake.SetTxLoopback(Socket));
}

TEST(SocketMasterTest, FailedBindReturnsMinusOneClosesAndRecordsNothing)
{
    CFakeSocketMaster Fake;
    CRecordingRxHandler Handler;
    const IPEndpoint_t Bind = Endpoint(c_Eth1Address, 5800);
    Fake.FailBind(Bind);

    // Descriptor 3 is created, its bind fails, and it is closed before -1 comes back.
    EXPECT_EQ(-1, Fake.GetUDPSocket(c_Eth1, Bind, Both, &Handler));
    EXPECT_EQ(std::vector<std::string>{"CloseSocket(3)"}, Fake.CallsOf("CloseSocket"));

    // Not an own endpoint: a datagram from it is somebody else's.
    const int Listener = Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5900), Rx, &Handler);
    Fake.Queue(Listener, Payload(1), Bind);
    Fake.ClearCalls();
    Fake.ProcessSockets(1);
    // Only the listener is waited on; the closed descriptor 3 is not in the wait set.
    EXPECT_EQ("WaitForSockets({4}, 1)", Fake.Calls().front());
    EXPECT_EQ(1u, Handler.Received.size());

    // Nothing was kept, so the next request tries again.
    Fake.AllowBind(Bind);
    // The bind is retried from scratch on a newly created descriptor, here 5.
    EXPECT_EQ(5, Fake.GetUDPSocket(c_Eth1, Bind, Tx, nullptr));
}

TEST(SocketMasterTest, FailedCreateReturnsMinusOne)
{
    CFakeSocketMaster Fake;
    Fake.FailCreate(true);
    // With no socket created, none of the later setup steps such as the group join is attempted.
    EXPECT_EQ(-1, Fake.GetUDPSocket(c_Eth1, Endpoint(c_Group, 5800), Both, nullptr));
    EXPECT_TRUE(Fake.CallsOf("JoinGroup").empty());

    Fake.ClearCalls();
    Fake.ProcessSockets(1);
    // Nothing was recorded, so the wait set is empty.
    EXPECT_EQ(std::vector<std::string>{"WaitForSockets({}, 1)"}, Fake.Calls());
}

TEST(SocketMasterTest, HandlerFollowsRequestsAndDeregistration)
{
    enum Step_e
    {
        e_Request,
        e_Deregister
    };
    struct Step_t
    {
        Step_e Kind;
        uint32_t Roles;
        // Handler indexes Handlers below, where slot 0 stays unused so that 0 can mean a null
        // pointer.
        int Handler; // 0: none, 1 or 2
    };
    struct Case_t
    {
        const char* Name;
        std::vector<Step_t> Steps;
        // Receiver is the handler expected to get both queued datagrams.
        int Receiver; // 0: nobody
    };
    // The cases establish these rules. A non-null handler attaches only with the receive role. A
    // later such handler replaces the earlier one. A null handler leaves the current one in place.
    // Deregistration detaches only the handler named.
    const Case_t Cases[] = {
        {"later handler replaces earlier", {{e_Request, Rx, 1}, {e_Request, Rx, 2}}, 2},
        {"null handler keeps earlier", {{e_Request, Rx, 1}, {e_Request, Rx, 0}}, 1},
        {"transmit request does not attach", {{e_Request, Rx, 1}, {e_Request, Tx, 2}}, 1},
        {"handler given without receive role is ignored", {{e_Request, Tx, 1}, {e_Request, Rx, 0}}, 0},
        {"receive role added later with handler", {{e_Request, Tx, 1}, {e_Request, Rx, 2}}, 2},
        {"deregistered handler", {{e_Request, Rx, 1}, {e_Deregister, 0, 1}}, 0},
        {"deregistered handler passed again for transmit",
         {{e_Request, Rx, 1}, {e_Deregister, 0, 1}, {e_Request, Tx, 1}},
         0},
        {"deregistered handler attached again", {{e_Request, Rx, 1}, {e_Deregister, 0, 1}, {e_Request, Rx, 1}}, 1},
        {"other handler deregistered", {{e_Request, Rx, 1}, {e_Deregister, 0, 2}}, 1},
    };
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        CFakeSocketMaster Fake;
        CRecordingRxHandler Handlers[3];
        const IPEndpoint_t Bind = Endpoint(c_Eth1Address, 5800);
        int Socket = -1;
        for (const Step_t& Step : Case.Steps)
        {
            // Index 0 becomes nullptr, so a request without a handler passes a null pointer.
            CRecordingRxHandler* pHandler = Step.Handler == 0 ? nullptr : &Handlers[Step.Handler];
            if (Step.Kind == e_Request)
            {
                Socket = Fake.GetUDPSocket(c_Eth1, Bind, Step.Roles, pHandler);
            }
            else
            {
                Fake.Deregister(pHandler);
            }
        }
        // Every step requests the same endpoint, so after all the requests the one socket is 3.
        ASSERT_EQ(3, Socket);
        Fake.Queue(Socket, Payload(1), c_Peer);
        Fake.Queue(Socket, Payload(2), c_Peer);

        Fake.ProcessSockets(1);

        for (int Handler = 1; Handler <= 2; ++Handler)
        {
            // The receiving handler gets both datagrams, and every other handler gets none.
            EXPECT_EQ(Handler == Case.Receiver ? 2u : 0u, Handlers[Handler].Received.size()) << "handler " << Handler;
        }
        // Whether handed on or not, what arrived was read.
        EXPECT_EQ(0u, Fake.Waiting(Socket));
    }
}

TEST(SocketMasterTest, DeregisterDetachesHandlerFromEverySocket)
{
    CFakeSocketMaster Fake;
    CRecordingRxHandler Leaving;
    CRecordingRxHandler Staying;
    // Leaving is attached to two sockets, one unicast and one multicast, so deregistration must
    // reach both.
    const int First = Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5800), Rx, &Leaving);
    const int Second = Fake.GetUDPSocket(c_Eth1, Endpoint(c_Group, 5800), Rx, &Leaving);
    const int Third = Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5801), Rx, &Staying);
    for (int Socket : {First, Second, Third})
    {
        // Each payload carries its socket's descriptor, so IndexOf tells which socket a received
        // datagram came from.
        Fake.Queue(Socket, Payload(Socket), c_Peer);
    }

    Fake.Deregister(&Leaving);
    Fake.ProcessSockets(1);

    EXPECT_TRUE(Leaving.Received.empty());
    ASSERT_EQ(1u, Staying.Received.size());
    EXPECT_EQ(Third, IndexOf(Staying.Received[0]));
}

TEST(SocketMasterTest, SendToSendsOnlyValidDatagramsAndReportsTheOutcome)
{
    struct Case_t
    {
        // bValid sets Datagram.Valid, bSendFails makes the fake's send fail, bResult is what
        // SendTo returns, and Sends is how many sends reach the fake.
        bool bValid;
        bool bSendFails;
        bool bResult;
        size_t Sends;
    };
    // An invalid datagram is never sent and gives false; a valid one is sent once, and the result
    // reports whether that send worked.
    const Case_t Cases[] = {
        {false, false, false, 0},
        {true, false, true, 1},
        {true, true, false, 1},
    };
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "valid " << Case.bValid << " send fails " << Case.bSendFails);
        CFakeSocketMaster Fake;
        Fake.FailSend(Case.bSendFails);
        Datagram_t Datagram;
        Datagram.Valid = Case.bValid;
        Datagram.Data = {1, 2, 3};
        Datagram.To = c_Peer;

        // Any socket will do: no record is consulted.
        EXPECT_EQ(Case.bResult, Fake.SendTo(42, Datagram));
        ASSERT_EQ(Case.Sends, Fake.Sent().size());
        if (Case.Sends != 0)
        {
            // The log line carries the destination from Datagram.To and the size of the 3-byte
            // payload.
            EXPECT_EQ("SendDatagram(42, 0xc0000202:6000, 3 bytes)", Fake.CallsOf("SendDatagram").front());
        }
    }
}

TEST(SocketMasterTest, TxLoopbackOnlyForKnownTransmitSockets)
{
    struct Case_t
    {
        const char* Name;
        std::vector<uint32_t> Requests;
        // bLoopbackFails makes the loopback call fail; bResult is what SetTxLoopback returns;
        // bEnabled is whether EnableTxLoopback was attempted.
        bool bLoopbackFails;
        bool bResult;
        bool bEnabled;
    };
    // Loopback is attempted only for a known socket that holds the transmit role, and a refusal is
    // reported as false after the attempt.
    const Case_t Cases[] = {
        {"unknown socket", {}, false, false, false},   {"receive only", {Rx}, false, false, false},
        {"transmit", {Tx}, false, true, true},         {"transmit added to receive", {Rx, Tx}, false, true, true},
        {"system refuses", {Both}, true, false, true},
    };
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        CFakeSocketMaster Fake;
        Fake.FailLoopback(Case.bLoopbackFails);
        for (uint32_t Roles : Case.Requests)
        {
            Fake.GetUDPSocket(c_Eth1, Endpoint(c_Group, 5800), Roles, nullptr);
        }

        // Descriptor 3 is the socket the requests made; in the unknown case no request was made,
        // so 3 is unknown.
        EXPECT_EQ(Case.bResult, Fake.SetTxLoopback(3));
        EXPECT_EQ(Case.bEnabled ? std::vector<std::string>{"EnableTxLoopback(3)"} : std::vector<std::string>{},
                  Fake.CallsOf("EnableTxLoopback"));
    }
}
