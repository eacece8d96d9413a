/*
 * Tests CBridge. It opens a receiving socket on one side and a transmitting socket on the other
 * through a CFakeSocketMaster. Each received datagram goes to an optional IMessageActor, and what
 * survives is sent from the transmit side's local endpoint to its remote one. The fixture builds
 * sides with Side, and delivers a datagram by finding the socket bound at an address, queueing
 * data on it and running one processing pass. Tests cover relaying, group joining, loopback,
 * rewrites and drops, incomplete transmit sides, teardown, sockets shared by two bridges and
 * failed binds.
 */
#include "Bridge.h"

#include "BridgeError.h"
#include "FakeSockets.h"
#include "fakes/CFakeSystemLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

constexpr uint32_t c_Wired = 0xC0000201;    // 192.0.2.1
constexpr uint32_t c_Wireless = 0xC6336401; // 198.51.100.1
constexpr uint32_t c_Radar = 0xC6336402;    // 198.51.100.2

// Runs Action on every datagram it is shown.
class CScriptedActor : public IMessageActor
{
public:
    // The count rises even when no action is set, so tests can see that a datagram reached the
    // actor.
    void ProcessMessage(Datagram_t& Datagram) override
    {
        ++Calls;
        if (Action)
            Action(Datagram);
    }

    int Calls = 0;
    std::function<void(Datagram_t&)> Action;
};

BridgeEndpoint_t Side(uint32_t Interface, IPEndpoint_t Local, IPEndpoint_t Remote = IPEndpoint_t())
{
    BridgeEndpoint_t Result;
    Result.Interface.Address = Interface;
    Result.Interface.Netmask = 0xFFFFFF00;
    Result.Local = Local;
    Result.Remote = Remote;
    return Result;
}

class BridgeTest : public ::testing::Test
{
protected:
    // The permanent bridge's shape: a wireless group to the wired all-hosts
    // group.
    const BridgeEndpoint_t m_Rx = Side(c_Wireless, At(0xE8010101, 5800));
    // The receive side is bound at a group address on the wireless interface with no remote. The
    // transmit side is bound at the wired address and sends to a group.
    const BridgeEndpoint_t m_Tx = Side(c_Wired, At(c_Wired, 5800), At(0xE0000001, 5800));

    std::unique_ptr<CBridge> Make(const BridgeEndpoint_t& Rx, const BridgeEndpoint_t& Tx,
                                  IMessageActor* pActor = nullptr)
    {
        // The bridge gets the fixture's socket master and log by pointer, so every bridge made
        // here must be destroyed before the fixture.
        return std::make_unique<CBridge>(Rx, Tx, &m_Sockets, pActor, &m_Log);
    }

    // Delivers one datagram to whatever handles the socket bound at Local.
    void Deliver(const IPEndpoint_t& Local, const std::vector<uint8_t>& Data, IPEndpoint_t From = At(c_Radar, 1234))
    {
        // BoundSocket gives a negative value when nothing is bound at Local, and the assertion
        // then stops the test.
        const int Socket = BoundSocket(m_Sockets, Local);
        ASSERT_GE(Socket, 0);
        m_Sockets.Queue(Socket, Data, From);
        // One pass hands the queued data to whichever handler is registered for that socket.
        m_Sockets.ProcessSockets(1);
    }

    CFakeSocketMaster m_Sockets;
    CFakeSystemLog m_Log;
};

} // namespace

TEST_F(BridgeTest, RelaysWholeDatagramFromTransmitSideToDestination)
{
    auto pBridge = Make(m_Rx, m_Tx);
    const std::vector<uint8_t> Small = Bytes({0x00, 0x00, 0x28, 0x00, 0xFF});
    // 65507 is the largest UDP payload over IPv4 (65535 minus 20 IP and 8 UDP header bytes). It
    // must pass as one whole datagram.
    const std::vector<uint8_t> Largest(65507, 0xA5);
    for (const std::vector<uint8_t>* pData : {&Small, &Largest})
    {
        SCOPED_TRACE(pData->size());
        const size_t Before = m_Sockets.Sent().size();
        Deliver(m_Rx.Local, *pData);
        ASSERT_EQ(Before + 1, m_Sockets.Sent().size());
        const Datagram_t& Sent = m_Sockets.Sent().back();
        EXPECT_EQ(*pData, Sent.Data);
        EXPECT_EQ(At(0xE0000001, 5800), Sent.To);
        EXPECT_EQ(At(c_Wired, 5800), Sent.From);
    }
    const int TxSocket = BoundSocket(m_Sockets, m_Tx.Local);
    // Sending goes through SendBatch on the transmit socket; the first such call carries the
    // five-byte datagram.
    EXPECT_EQ("SendBatch(" + std::to_string(TxSocket) + ", [0xe0000001:5800 5 bytes])",
              m_Sockets.CallsOf("SendBatch").front());
}

TEST_F(BridgeTest, OpensReceivingGroupOnOneInterfaceAndSendsThroughTheOther)
{
    auto pBridge = Make(m_Rx, m_Tx);
    const int RxSocket = BoundSocket(m_Sockets, m_Rx.Local);
    const int TxSocket = BoundSocket(m_Sockets, m_Tx.Local);
    ASSERT_GE(RxSocket, 0);
    ASSERT_GE(TxSocket, 0);
    EXPECT_NE(RxSocket, TxSocket);
    // Only the receiving socket joins a group, and it joins on the receive side's interface
    // address.
    EXPECT_EQ(std::vector<std::string>{"JoinGroup(" + std::to_string(RxSocket) + ", 0xc6336401, 0xe8010101)"},
              m_Sockets.CallsOf("JoinGroup"));
    // The transmit destination is a group, and loopback is enabled on that socket; the unicast
    // case below gets none.
    EXPECT_EQ(std::vector<std::string>{"EnableTxLoopback(" + std::to_string(TxSocket) + ")"},
              m_Sockets.CallsOf("EnableTxLoopback"));
    EXPECT_EQ(std::vector<std::string>{"CBridge Local(r:232.1.1.1:5800 t:192.0.2.1:5800) "
                                       "Remote(r:0.0.0.0:0 t:224.0.0.1:5800)"},
              m_Log.Texts());
}

TEST_F(BridgeTest, UnicastDestinationGetsNoMulticastLoopback)
{
    auto pBridge = Make(Side(c_Wired, At(c_Wired, 5000)), Side(c_Wireless, At(c_Wireless, 4002), At(c_Radar, 5000)));
    EXPECT_TRUE(m_Sockets.CallsOf("EnableTxLoopback").empty());
}

TEST_F(BridgeTest, ActorRewritesOrDropsBeforeRelaying)
{
    CScriptedActor Actor;
    auto pBridge = Make(m_Rx, m_Tx, &Actor);

    Actor.Action = [](Datagram_t& Datagram) { Datagram.Data[1] = 0x77; };
    Deliver(m_Rx.Local, Bytes({1, 2, 3}));
    ASSERT_EQ(1u, m_Sockets.Sent().size());
    EXPECT_EQ(Bytes({1, 0x77, 3}), m_Sockets.Sent().back().Data);

    // Clearing Valid makes the bridge drop the datagram, but the actor is still called for it,
    // giving two calls and one send.
    Actor.Action = [](Datagram_t& Datagram) { Datagram.Valid = false; };
    Deliver(m_Rx.Local, Bytes({4, 5, 6}));
    EXPECT_EQ(1u, m_Sockets.Sent().size());
    EXPECT_EQ(2, Actor.Calls);
}

TEST_F(BridgeTest, IncompleteTransmitSideReceivesButRelaysNothing)
{
    const struct
    {
        const char* Name;
        BridgeEndpoint_t Tx;
    } c_Cases[] = {
        {"port 0", Side(c_Wired, At(c_Wired, 0), At(0xE8011701, 2574))},
        {"address 0", Side(c_Wired, At(0, 2574), At(0xE8011701, 2574))},
        {"interface 0", Side(0, At(c_Wired, 2574), At(0xE8011701, 2574))},
    };
    for (const auto& Case : c_Cases)
    {
        SCOPED_TRACE(Case.Name);
        CFakeSocketMaster Sockets;
        CScriptedActor Actor;
        CBridge Bridge(m_Rx, Case.Tx, &Sockets, &Actor, nullptr);
        EXPECT_EQ(1u, Sockets.CallsOf("CreateSocket").size());
        Sockets.Queue(BoundSocket(Sockets, m_Rx.Local), Bytes({9, 9, 9, 9}), At(c_Radar, 1));
        Sockets.ProcessSockets(1);
        EXPECT_EQ(1, Actor.Calls);
        EXPECT_TRUE(Sockets.Sent().empty());
    }
}

TEST_F(BridgeTest, DestroyedBridgeClosesItsSocketsAndReceivesNothingUntilReplaced)
{
    auto pBridge = Make(m_Rx, m_Tx);
    // Destroying the bridge closes its sockets, and a later delivery at the old receive address
    // sends nothing.
    pBridge.reset();
    EXPECT_TRUE(m_Sockets.OpenSockets().empty());
    Deliver(m_Rx.Local, Bytes({1, 2, 3, 4}));
    EXPECT_TRUE(m_Sockets.Sent().empty());

    const size_t Created = m_Sockets.CallsOf("CreateSocket").size();
    // A replacement opens two new sockets, receive and transmit, and relays again.
    pBridge = Make(m_Rx, m_Tx);
    EXPECT_EQ(Created + 2, m_Sockets.CallsOf("CreateSocket").size());
    Deliver(m_Rx.Local, Bytes({1, 2, 3, 4}));
    EXPECT_EQ(1u, m_Sockets.Sent().size());
}

TEST_F(BridgeTest, BridgesOnTheSameEndpointShareOneSocketAndTheLaterHandlesIt)
{
    CScriptedActor First;
    CScriptedActor Second;
    auto pFirst = Make(m_Rx, m_Tx, &First);
    auto pSecond = Make(m_Rx, m_Tx, &Second);
    // Only two creations for two bridges on the same endpoints: the second opens no sockets of its
    // own.
    EXPECT_EQ(2u, m_Sockets.CallsOf("CreateSocket").size());

    // The bridge made last is the one registered on the shared socket, so only it sees the
    // datagram.
    Deliver(m_Rx.Local, Bytes({1, 2, 3, 4}));
    EXPECT_EQ(0, First.Calls);
    EXPECT_EQ(1, Second.Calls);

    // The later one goes: the socket is left without a handler until the
    // earlier one claims it back.
    pSecond.reset();
    Deliver(m_Rx.Local, Bytes({1, 2, 3, 4}));
    EXPECT_EQ(0, First.Calls);
    // ClaimRxSocket registers this bridge again as the handler of its receiving socket; after the
    // other bridge went, the socket had none.
    pFirst->ClaimRxSocket();
    Deliver(m_Rx.Local, Bytes({1, 2, 3, 4}));
    EXPECT_EQ(1, First.Calls);
    // Two sends in all: one through the second bridge and one through the first after it reclaimed
    // the socket.
    EXPECT_EQ(2u, m_Sockets.Sent().size());
}

TEST_F(BridgeTest, UnbindableReceivingSideThrowsAndRegistersNothing)
{
    // FailBind makes binding at that endpoint fail. The constructor then throws BridgeError and
    // closes the one socket it had created.
    m_Sockets.FailBind(m_Rx.Local);
    try
    {
        Make(m_Rx, m_Tx);
        FAIL() << "no BridgeError";
    }
    catch (const BridgeError& Error)
    {
        EXPECT_EQ("Socket Allocation Failed", Error.Message());
    }
    EXPECT_EQ(std::vector<std::string>{"CloseSocket(3)"}, m_Sockets.CallsOf("CloseSocket"));
}

TEST_F(BridgeTest, UnbindableTransmitSideLeavesNoHandlerBehind)
{
    CScriptedActor Actor;
    m_Sockets.FailBind(m_Tx.Local);
    // The transmit bind fails after the receiving socket is registered. The handler must be
    // removed before the throw.
    EXPECT_THROW(Make(m_Rx, m_Tx, &Actor), BridgeError);

    // The receiving socket is open, but a datagram on it must reach nothing
    // (with the failed bridge still registered it would reach freed memory).
    Deliver(m_Rx.Local, Bytes({1, 2, 3, 4}));
    EXPECT_EQ(0, Actor.Calls);
    EXPECT_TRUE(m_Sockets.Sent().empty());
}
