/*
 * Tests how the bridging process forgets radars that stop announcing. A radar is dropped once it
 * has been silent for 30 seconds, at a check that Process makes on a ten-second step from the
 * start time. Dropping closes the radar's sockets and stops its relaying until it is announced
 * again. Radars whose addresses end in the same octet share one data socket on the wireless side,
 * and that socket stays open while either radar is still heard.
 */
#include "ProcessFixture.h"

namespace
{
constexpr uint32_t c_Radar = 0xC6336417;  // 198.51.100.23
constexpr uint32_t c_Second = 0x0A000017; // 10.0.0.23: the same last octet
constexpr uint16_t c_ControlPort = 10000;
// Data from a radar whose address ends in octet 23 arrives on the wireless address at port 4023
// and is relayed to c_DataGroup.
const IPEndpoint_t c_DataRx = At(c_L, 4023);
const IPEndpoint_t c_DataGroup = At(0xE8011701, 2574);
const std::vector<uint8_t> c_Payload = {0xDA, 0x7A, 0xDA, 0x7A};
} // namespace

TEST_F(BridgingProcessTest, SilentRadarIsDroppedAtTheFirstCheckThirtySecondsOn)
{
    const struct
    {
        const char* Name;
        uint32_t Start;
        uint32_t Heard;              // after Start
        std::vector<uint32_t> Turns; // times of Process calls, after Start
        uint32_t DroppedAt;          // the turn that drops it
    } c_Cases[] = {
        {"heard at the start", 0, 0, {10000, 20000, 29999, 30000}, 30000},
        {"heard between checks", 0, 1, {9999, 10000, 20000, 30000, 39999, 40000}, 40000},
        {"clock wrapping", 0xFFFFE000u, 0, {10000, 20000, 29999, 30000}, 30000},
    };
    for (const auto& Case : c_Cases)
    {
        SCOPED_TRACE(Case.Name);
        Create(0, "", Case.Start);
        ASSERT_TRUE(m_pProcess->Start());
        m_pClock->Now = Case.Start + Case.Heard;
        Announce(c_Radar, 0, 0, c_ControlPort);
        for (uint32_t Turn : Case.Turns)
        {
            m_pClock->Now = Case.Start + Turn;
            m_pProcess->Process();
            EXPECT_EQ(Turn >= Case.DroppedAt ? 1u : 0u, m_pLog->Count("Dropping Radar 0xc6336417")) << Turn;
        }
    }
}

TEST_F(BridgingProcessTest, DroppedRadarClosesItsSocketsAndRelaysNothingUntilFoundAgain)
{
    CreateAndStart();
    const std::set<int> Baseline = m_pSockets->OpenSockets();
    Announce(c_Radar, 0, 0, c_ControlPort);
    // Counts taken while the radar is bridged, so the later reannouncement can be shown to create
    // exactly as many sockets again.
    const size_t Sockets = m_pSockets->CallsOf("CreateSocket").size();
    const size_t RadarSockets = m_pSockets->OpenSockets().size() - Baseline.size();
    m_pProcess->DropStaleRadars(30000);
    EXPECT_EQ(1u, m_pLog->Count("Dropping Radar 0xc6336417"));
    EXPECT_EQ(Baseline, m_pSockets->OpenSockets());
    EXPECT_TRUE(Deliver(c_DataRx, c_Payload, At(c_Radar, 7000)).empty());
    // Commands from a display to the radar's wired control port are no longer relayed once it is
    // dropped.
    EXPECT_TRUE(Deliver(At(c_W, c_ControlPort), c_Payload, At(c_Display, 3333)).empty());

    m_pClock->Now = 31000;
    Announce(c_Radar, 0, 0, c_ControlPort);
    EXPECT_EQ(2u, m_pLog->Count("Radar Found"));
    EXPECT_EQ(Sockets + RadarSockets, m_pSockets->CallsOf("CreateSocket").size());
    EXPECT_EQ(1u, CountTo(Deliver(c_DataRx, c_Payload, At(c_Radar, 7000)), c_DataGroup));
    // Heard again at 31000, the radar is only 29999 ms silent here, so the first drop line stays
    // the only one.
    m_pProcess->DropStaleRadars(60999);
    EXPECT_EQ(1u, m_pLog->Count("Dropping Radar"));
}

TEST_F(BridgingProcessTest, RadarsSharingAnOctetShareSocketsAndOutliveEachOther)
{
    CreateAndStart();
    Announce(c_Radar, 0, 0, c_ControlPort);
    m_pClock->Now = 1000;
    Announce(c_Second, 0, 0, c_ControlPort);
    size_t DataBinds = 0;
    for (const std::string& Call : m_pSockets->CallsOf("BindSocket"))
        DataBinds += Call.find(", 0xc6336401:4023)") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1u, DataBinds);

    // Both radars' data reach the displays' group; the displays' commands go
    // to the radar found last.
    EXPECT_EQ(1u, CountTo(Deliver(c_DataRx, c_Payload, At(c_Radar, 7000)), c_DataGroup));
    EXPECT_EQ(1u, CountTo(Deliver(c_DataRx, c_Payload, At(c_Second, 7000)), c_DataGroup));
    EXPECT_EQ(1u, CountTo(Deliver(At(c_W, c_ControlPort), c_Payload, At(c_Display, 3333)), At(c_Second, 10000)));

    // The second falls silent while the first keeps announcing: the first
    // keeps its data and gets the commands.
    m_pClock->Now = 25000;
    Announce(c_Radar, 0, 0, c_ControlPort);
    // The second radar, last heard at 1000, is 30000 ms silent here; the first, heard at 25000,
    // only 6000 ms.
    m_pProcess->DropStaleRadars(31000);
    EXPECT_EQ(1u, m_pLog->Count("Dropping Radar 0x0a000017"));
    EXPECT_EQ(0u, m_pLog->Count("Dropping Radar 0xc6336417"));
    EXPECT_EQ(1u, CountTo(Deliver(c_DataRx, c_Payload, At(c_Radar, 7000)), c_DataGroup));
    EXPECT_EQ(1u, CountTo(Deliver(At(c_W, c_ControlPort), c_Payload, At(c_Display, 3333)), At(c_Radar, 10000)));
}
