/*
 * Checks CT6Manager's construction and Initialise through T6ManagerFixture's recording sockets,
 * data store, log and timeline. Construction only logs. Initialise opens the transmit and control
 * sockets, reads the TLA serial to derive the node id, runs post-update actions when a marker file
 * exists, and then starts the bridge. Later sends such as SendUpdateStatus carry that node id, and
 * destroying the manager deregisters its receive handler.
 */
#include "T6ManagerFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

using InitialiseTest = T6ManagerFixture;

TEST_F(InitialiseTest, ConstructionLogsAndOpensNothing)
{
    Create();
    EXPECT_EQ(std::vector<std::string>{"CT6Manager Started"}, Log.Texts());
    EXPECT_TRUE(Sockets.SocketRequests().empty());
    EXPECT_TRUE(Timeline.empty());
}

TEST_F(InitialiseTest, OpensTransmitThenControlSocketOnTheWiredAddress)
{
    Create();
    pManager->Initialise();
    const auto& Requests = Sockets.SocketRequests();
    ASSERT_EQ(2u, Requests.size());
    EXPECT_EQ(c_Wired, Requests[0].Interface.Address);
    EXPECT_EQ(0xFFFFFF00u, Requests[0].Interface.Netmask);
    EXPECT_EQ((IPEndpoint_t{c_Wired, 0}), Requests[0].Bind);
    // The transmit socket binds port 0 and gets no receive handler. Only the control socket on
    // port 5190 receives, with the manager as its handler.
    EXPECT_EQ(static_cast<uint32_t>(ISocketMaster::e_Socket_Tx), Requests[0].Roles);
    EXPECT_EQ(nullptr, Requests[0].pHandler);
    EXPECT_EQ(c_Wired, Requests[1].Interface.Address);
    EXPECT_EQ((IPEndpoint_t{c_Wired, 5190}), Requests[1].Bind);
    EXPECT_EQ(static_cast<uint32_t>(ISocketMaster::e_Socket_Tx | ISocketMaster::e_Socket_Rx), Requests[1].Roles);
    EXPECT_EQ(pManager.get(), Requests[1].pHandler);
}

TEST_F(InitialiseTest, NodeIdFollowsTheStoredTlaSerial)
{
    struct Case_t
    {
        const char* Name;
        std::vector<uint8_t> Stored;
        bool bReadFails;
        uint32_t NodeId;
        std::vector<std::string> Log;
    };
    // The first two digits act as a month: 13 and 00 give 0xFFFFFFFF, as does an all-zero serial.
    // A non-digit, erased bytes or a failed read give 0xCBC00000, each logging why.
    const Case_t Cases[] = {
        {"valid", Text("03512345"), false, 0xCBC4D235, {"TLA SN: 03512345", "Node ID is 0xcbc4d235"}},
        {"december", Text("12999999"), false, 0xCBE70FC9, {"TLA SN: 12999999", "Node ID is 0xcbe70fc9"}},
        {"month 13", Text("13512345"), false, 0xFFFFFFFF, {"TLA SN: 13512345", "Node ID is 0xffffffff"}},
        {"month 00", Text("00512345"), false, 0xFFFFFFFF, {"TLA SN: 00512345", "Node ID is 0xffffffff"}},
        {"empty", std::vector<uint8_t>(8, 0), false, 0xFFFFFFFF, {"TLA SN: ", "Node ID is 0xffffffff"}},
        {"letter",
         Text("0351234A"),
         false,
         0xCBC00000,
         {"TLA SN: 0351234A", "TLS SN Not Valid", "Node ID is 0xcbc00000"}},
        {"erased",
         std::vector<uint8_t>(8, 0xFF),
         false,
         0xCBC00000,
         {"TLA SN: \xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "TLS SN Not Valid", "Node ID is 0xcbc00000"}},
        {"unreadable", Text("03512345"), true, 0xCBC00000, {"Datastore Retrieve Failed", "Node ID is 0xcbc00000"}},
    };
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Store.Objects[ManagerDataStore::c_Object_TLASerial] = Case.Stored;
        Store.FailReads.clear();
        if (Case.bReadFails)
            Store.FailReads.insert(ManagerDataStore::c_Object_TLASerial);
        Create();
        // The constructor's log line and any sends are cleared first, so only what Initialise
        // produces is compared.
        Log.Lines.clear();
        Sockets.Sent.clear();
        pManager->Initialise();
        EXPECT_EQ(Case.Log, Log.Texts());

        pManager->SendUpdateStatus(1);
        ASSERT_EQ(1u, Sockets.Sent.size());
        const auto& Data = Sockets.Sent[0].Datagram.Data;
        // The node id is the little-endian word at bytes 4 to 7 of the update status.
        EXPECT_EQ(Case.NodeId, Data[4] | (Data[5] << 8) | (Data[6] << 16) | (static_cast<uint32_t>(Data[7]) << 24));
    }
}

TEST_F(InitialiseTest, WithoutMarkerOnlyStartsTheBridge)
{
    Create();
    pManager->Initialise();
    EXPECT_EQ((std::vector<std::string>{"Read 0x28000009[0]", "StartBridge()"}), Timeline);
    EXPECT_TRUE(Sockets.Sent.empty());
}

TEST_F(InitialiseTest, MarkerRunsPostUpdateActionsBeforeTheBridgeStarts)
{
    // An empty etc/T6Updating file under the scratch root is the marker.
    std::ofstream(Scratch / "etc/T6Updating").close();
    Create();
    pManager->Initialise();
    EXPECT_EQ((std::vector<std::string>{"Read 0x28000009[0]", "status 4", "run T6PostUpdate", "StartBridge()"}),
              Timeline);
    // The status already carries the node id derived from the serial.
    ASSERT_EQ(1u, Sockets.Sent.size());
    EXPECT_EQ(0x35, Sockets.Sent[0].Datagram.Data[4]);
}

TEST_F(InitialiseTest, FailedSocketsLeaveTheManagerRunning)
{
    Sockets.FailSockets(true);
    Create();
    pManager->Initialise();
    pManager->Poll();
    // Even with every socket failed, a poll still attempts its four sends on socket -1, and each
    // one reports failure.
    ASSERT_EQ(4u, Sockets.Sent.size());
    for (const auto& Send : Sockets.Sent)
    {
        EXPECT_EQ(-1, Send.Socket);
        EXPECT_FALSE(Send.bResult);
    }
}

TEST_F(InitialiseTest, DestroyedManagerIsNoLongerCalledByTheSocketMaster)
{
    Start();
    ISocketMaster::IRxHandler* pGone = pManager.get();
    pManager.reset();
    // Destroying the manager deregisters it exactly once as a receive handler.
    EXPECT_EQ(std::vector<ISocketMaster::IRxHandler*>{pGone}, Sockets.Deregistered());
}

TEST(T6ManagerDeathTest, MissingConfigurationManagerIsABrokenContract)
{
    Options_t Options;
    // Construction aborts on the pCfgMgr assertion, and the pattern accepts any line number in
    // src/T6Manager.
    EXPECT_DEATH(CT6Manager(IFDetails_t{}, 0xCBC00000, Options, nullptr, nullptr,
                            std::make_unique<CRecordingSocketMaster>(), std::make_unique<CFakeTimeOfDayClock>(), ""),
                 "src/T6Manager:[0-9]+: Assertion `pCfgMgr' failed.");
}

} // namespace
