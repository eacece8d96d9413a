/*
 * Checks, byte for byte, what the socket master prints to standard output at each verbosity level
 * for socket requests, multicast set-up, failures, receive passes, sends, loopback and
 * deregistration. Each case builds a fake at its level and runs a setup whose output is thrown
 * away. Only the output of the action that follows is captured and compared.
 */
#include "SocketMasterTestData.h"
#include "fakes/CFakeSocketMaster.h"
#include "fakes/CRecordingRxHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace SocketMasterTestData;

namespace
{
const uint32_t Tx = ISocketMaster::e_Socket_Tx;
const uint32_t Rx = ISocketMaster::e_Socket_Rx;

CRecordingRxHandler g_Handler;

void ListenOnTwoSockets(CFakeSocketMaster& Fake)
{
    Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5800), Rx, &g_Handler);
    Fake.GetUDPSocket(c_Eth1, Endpoint(c_Eth1Address, 5801), Rx, &g_Handler);
    // Only socket 3 gets a datagram, so a pass reports one receive while still waiting on both 3
    // and 4.
    Fake.Queue(3, Payload(1), c_Peer);
}

void RequestGroupForBoth(CFakeSocketMaster& Fake)
{
    // Receiving and sending on the group address; at level 2 this prints both a group join and a
    // multicast-interface step.
    Fake.GetUDPSocket(c_Eth1, Endpoint(c_Group, 5800), Rx | Tx, nullptr);
}

void Nothing(CFakeSocketMaster&)
{
}
} // namespace

TEST(SocketMasterTest, DiagnosticsAreByteExactAndGatedByVerbosity)
{
    struct Case_t
    {
        const char* Name;
        int Verbosity;
        std::function<void(CFakeSocketMaster&)> Setup;
        std::function<void(CFakeSocketMaster&)> Action;
        std::string Expected;
    };
    // Addresses are printed in hex and the direction flags as D:, where Rx | Tx shows as 3.
    const std::string Request = "CSocketMaster::GetUDPSocket(0xc0000201 0xe8010101:5800 D: 3)\n";
    // Level 1 prints the request and its result, and level 2 adds set-up steps and failures. Level
    // 3 adds the select and receive lines, level 4 the descriptors waited on, and level 6 the
    // pass's own entry line, followed by an empty descriptor line when nothing is registered. A
    // failed create is followed by a Bind Failed line too, and level 0 prints nothing.
    const Case_t Cases[] = {
        {"request, level 1", 1, Nothing, RequestGroupForBoth, Request + "CSocketMaster::GetUDPSocket() = 3\n"},
        {"request, level 2", 2, Nothing, RequestGroupForBoth,
         Request + "Joining Multicast Group\nMC Group Join: Success\n"
                   "Setting Multicast Interface\nMC Group Join: Success\n"
                   "CSocketMaster::GetUDPSocket() = 3\n"},
        {"multicast set-up fails", 2,
         [](CFakeSocketMaster& Fake)
         {
             // Both failures print the same "MC Group Join: Fail" wording, and the socket is still
             // returned.
             Fake.FailJoin(true);
             Fake.FailSetMulticastIF(true);
         },
         RequestGroupForBoth,
         Request + "Joining Multicast Group\nMC Group Join: Fail\n"
                   "Setting Multicast Interface\nMC Group Join: Fail\n"
                   "CSocketMaster::GetUDPSocket() = 3\n"},
        {"bind fails", 2, [](CFakeSocketMaster& Fake) { Fake.FailBind(Endpoint(c_Group, 5800)); }, RequestGroupForBoth,
         Request + "Bind Failed.\nCSocketMaster::GetUDPSocket() = -1\n"},
        {"create fails", 2, [](CFakeSocketMaster& Fake) { Fake.FailCreate(true); }, RequestGroupForBoth,
         Request + "Socket Failed.\nBind Failed.\nCSocketMaster::GetUDPSocket() = -1\n"},
        {"bind fails, level 1", 1, [](CFakeSocketMaster& Fake) { Fake.FailBind(Endpoint(c_Group, 5800)); },
         RequestGroupForBoth, Request + "CSocketMaster::GetUDPSocket() = -1\n"},
        {"zeros in hexadecimal", 1, Nothing,
         [](CFakeSocketMaster& Fake) { Fake.GetUDPSocket(IFDetails_t(), Endpoint(0, 0), 0, nullptr); },
         "CSocketMaster::GetUDPSocket(0x0 0x0:0 D: 0)\nCSocketMaster::GetUDPSocket() = 3\n"},
        {"silent at level 0", 0, ListenOnTwoSockets,
         [](CFakeSocketMaster& Fake)
         {
             // Each of these calls prints at some higher level, yet none prints at level 0.
             RequestGroupForBoth(Fake);
             Fake.ProcessSockets(1);
             Datagram_t Datagram;
             Datagram.Valid = true;
             Fake.SendTo(3, Datagram);
             Fake.SetTxLoopback(3);
             Fake.Deregister(&g_Handler);
         },
         ""},
        {"pass, level 2", 2, ListenOnTwoSockets, [](CFakeSocketMaster& Fake) { Fake.ProcessSockets(1); }, ""},
        {"pass, level 3", 3, ListenOnTwoSockets, [](CFakeSocketMaster& Fake) { Fake.ProcessSockets(1); },
         "Select Returned True\n"
         "CSocketMaster::ProcessSockets() Rcvd From: 0xc0000202:6000 To: 0xc0000201:5800\n"},
        {"pass, level 4", 4, ListenOnTwoSockets, [](CFakeSocketMaster& Fake) { Fake.ProcessSockets(1); },
         "3 4 \nSelect Returned True\n"
         "CSocketMaster::ProcessSockets() Rcvd From: 0xc0000202:6000 To: 0xc0000201:5800\n"},
        {"pass, level 6", 6, ListenOnTwoSockets, [](CFakeSocketMaster& Fake) { Fake.ProcessSockets(1); },
         "CSocketMaster::ProcessSockets()\n3 4 \nSelect Returned True\n"
         "CSocketMaster::ProcessSockets() Rcvd From: 0xc0000202:6000 To: 0xc0000201:5800\n"},
        {"pass that times out, level 6", 6, Nothing, [](CFakeSocketMaster& Fake) { Fake.ProcessSockets(1); },
         "CSocketMaster::ProcessSockets()\n\n"},
        {"send, level 3", 3, Nothing,
         [](CFakeSocketMaster& Fake)
         {
             Datagram_t Datagram;
             Datagram.To = Endpoint(0xE0000001, 5800);
             // Descriptor 12 was never opened; the send line is printed anyway, with the
             // destination in hex.
             Fake.SendTo(12, Datagram);
         },
         "CSocketMaster::SendTo(12, 0xe0000001:5800)\n"},
        {"loopback and deregister, level 1", 1, Nothing,
         [](CFakeSocketMaster& Fake)
         {
             Fake.SetTxLoopback(3);
             Fake.Deregister(&g_Handler);
         },
         "CSocketMaster::SetTxLoopback()\nCSocketMaster::Deregister()\n"},
    };
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        CFakeSocketMaster Fake(Case.Verbosity);
        testing::internal::CaptureStdout();
        Case.Setup(Fake);
        testing::internal::GetCapturedStdout();

        testing::internal::CaptureStdout();
        Case.Action(Fake);
        EXPECT_EQ(Case.Expected, testing::internal::GetCapturedStdout());
    }
}
