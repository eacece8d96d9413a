/*
 * Tests what the bridging process does when a radar's sockets cannot be bound. The announcement is
 * neither relayed nor acted on, the failure is logged once per distinct cause, and whatever was
 * opened for that radar is closed again. Other radars keep flowing throughout. Each later
 * announcement is a retry, so a radar whose endpoint becomes bindable is bridged then.
 */
#include "ProcessFixture.h"

namespace
{
constexpr uint32_t c_Good = 0xC6336417;     // 198.51.100.23
constexpr uint32_t c_Hostile = 0xC6336405;  // 198.51.100.5
constexpr uint32_t c_Stranger = 0xC633644D; // 198.51.100.77: not this host
constexpr uint16_t c_ControlPort = 10000;
const std::vector<uint8_t> c_Payload = {0xDA, 0x7A, 0xDA, 0x7A};
const IPEndpoint_t c_GoodData = At(c_L, 4023);
const IPEndpoint_t c_GoodGroup = At(0xE8011701, 2574);
} // namespace

TEST_F(BridgingProcessTest, UnbindableRadarIsGivenUpWhileOthersFlow)
{
    // 5190 is given as the notify port, and a bridged radar's announcement is also sent to the
    // wired address at that port, as the end of this test checks.
    CreateAndStart(5190);
    m_pSockets->FailBind(At(c_Stranger, 2574));
    Announce(c_Good, 0, 0, c_ControlPort);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // The hostile radar names a data endpoint on a stranger's address whose bind is made to
        // fail, and a control port one above the good radar's.
        const std::vector<Datagram_t> Sent = Announce(c_Hostile, c_Stranger, 2574, c_ControlPort + 1);
        EXPECT_TRUE(Sent.empty()); // neither relayed nor noticed
        EXPECT_EQ(1u, CountTo(Deliver(c_GoodData, c_Payload, At(c_Good, 7000)), c_GoodGroup));
        EXPECT_EQ(1u, CountTo(Announce(c_Good, 0, 0, c_ControlPort), c_AllHosts));
    }
    // Only one found line after three tries, so retries after a failure log nothing.
    EXPECT_EQ(1u, m_pLog->Count("Radar Found, Control - 198.51.100.5"));
    EXPECT_EQ(std::vector<std::string>{"Radar 198.51.100.5 not bridged (data 198.51.100.77:2574, control "
                                       "192.0.2.1:10001): Socket Allocation Failed"},
              [this]
              {
                  std::vector<std::string> Found;
                  for (const std::string& Line : m_pLog->Texts())
                      if (Line.find("not bridged") != std::string::npos)
                          Found.push_back(Line);
                  return Found;
              }());
    // The data side failed first: the control side was never tried.
    EXPECT_LT(BoundSocket(*m_pSockets, At(c_W, c_ControlPort + 1)), 0);

    // Once the endpoint can be had, the next announcement bridges it.
    m_pSockets->AllowBind(At(c_Stranger, 2574));
    const std::vector<Datagram_t> Sent = Announce(c_Hostile, c_Stranger, 2574, c_ControlPort + 1);
    EXPECT_EQ(1u, CountTo(Sent, c_AllHosts));
    EXPECT_EQ(1u, CountTo(Sent, At(c_W, 5190)));
    // The successful retry writes a second found line.
    EXPECT_EQ(2u, m_pLog->Count("Radar Found, Control - 198.51.100.5"));
}

TEST_F(BridgingProcessTest, EachDifferentFailureOfARadarIsLoggedOnce)
{
    CreateAndStart();
    m_pSockets->FailBind(At(c_Stranger, 2574));
    m_pSockets->FailBind(At(c_Stranger, 2575));
    for (int i = 0; i < 3; ++i)
    {
        Announce(c_Hostile, c_Stranger, 2574, c_ControlPort);
        Announce(c_Hostile, c_Stranger, 2575, c_ControlPort);
    }
    EXPECT_EQ(1u, m_pLog->Count("Radar 198.51.100.5 not bridged (data 198.51.100.77:2574"));
    EXPECT_EQ(1u, m_pLog->Count("Radar 198.51.100.5 not bridged (data 198.51.100.77:2575"));
    // One found line per distinct failure, not per announcement: six announcements give two lines.
    EXPECT_EQ(2u, m_pLog->Count("Radar Found"));
    // Retries are silent throughout, the relays' own lines included.
    EXPECT_EQ(2u, m_pLog->Count("CBridge Local(r:198.51.100.77"));
    EXPECT_EQ(ISystemLog::e_Log_Notice, m_pLog->Lines.back().Priority);
}

TEST_F(BridgingProcessTest, ControlSideFailureLeavesNoDataBridgeBehind)
{
    CreateAndStart();
    const std::set<int> Baseline = m_pSockets->OpenSockets();
    // The wired address at the radar's control port cannot be bound, and that bind comes after the
    // data socket was opened.
    m_pSockets->FailBind(At(c_W, c_ControlPort));
    EXPECT_TRUE(Announce(c_Good, 0, 0, c_ControlPort).empty());
    EXPECT_EQ(1u, m_pLog->Count("not bridged"));
    // Its data socket was opened before the failure, and closed again.
    EXPECT_EQ(Baseline, m_pSockets->OpenSockets());
    EXPECT_TRUE(Deliver(c_GoodData, c_Payload, At(c_Good, 7000)).empty());
}

TEST_F(BridgingProcessTest, FailedRadarGivesASharedSocketBack)
{
    // 10.0.0.23 shares 198.51.100.23's data socket; its control port cannot
    // be had.
    CreateAndStart();
    Announce(c_Good, 0, 0, c_ControlPort);
    m_pSockets->FailBind(At(c_W, c_ControlPort + 1));
    EXPECT_TRUE(Announce(0x0A000017, 0, 0, c_ControlPort + 1).empty());
    // The first radar still gets its data and the displays' commands, so the failed radar closed
    // no shared socket and took no command route.
    EXPECT_EQ(1u, CountTo(Deliver(c_GoodData, c_Payload, At(c_Good, 7000)), c_GoodGroup));
    EXPECT_EQ(1u, CountTo(Deliver(At(c_W, c_ControlPort), c_Payload, At(c_Display, 1)), At(c_Good, c_ControlPort)));
}

TEST_F(BridgingProcessTest, RadarClaimingTheSystemGroupIsRefused)
{
    CreateAndStart();
    // The data endpoint equals c_SystemGroup; the radar is refused on the first announcement, and
    // over two announcements the refusal is logged once.
    EXPECT_TRUE(Announce(c_Hostile, 0xE8010101, 5800, c_ControlPort).empty());
    Announce(c_Hostile, 0xE8010101, 5800, c_ControlPort);
    EXPECT_EQ(1u, m_pLog->Count("Radar 198.51.100.5 not bridged (data 232.1.1.1:5800, control 192.0.2.1:10000): "
                                "Data endpoint is the system message group"));
    // Discovery still works for everyone else.
    const std::vector<uint8_t> Relayed = BridgingProcessTest::Relayed(Announce(c_Good, 0, 0, c_ControlPort));
    // Offset 28 of the relayed announcement, the control address, is rewritten to the wired
    // address.
    EXPECT_EQ(c_W, Read32(Relayed, 28));
    EXPECT_EQ(1u, CountTo(Deliver(c_GoodData, c_Payload, At(c_Good, 7000)), c_GoodGroup));
}
