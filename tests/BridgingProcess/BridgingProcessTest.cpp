/*
 * Tests the bridging process through fixture helpers. CreateAndStart builds and starts it,
 * Announce puts a radar's service announcement on the system group, and Deliver runs one socket
 * pass and returns what was sent. Starting sets up a bridge from the system group to the all-hosts
 * group. A radar's first announcement creates data and control bridges and is relayed with
 * endpoints pointing at the bridge. Repeats only refresh the radar, and other services create
 * nothing. An optional notify port adds notices to a manager, and a station file fills signal
 * reports.
 */
#include "ProcessFixture.h"

namespace
{
constexpr uint32_t c_Radar = 0xC6336417; // 198.51.100.23
constexpr uint16_t c_ControlPort = 10000;
} // namespace

TEST_F(BridgingProcessTest, StartRelaysSystemMessagesToTheWiredSide)
{
    CreateAndStart();
    // Starting joins exactly one group, on the system group's socket.
    EXPECT_EQ(std::vector<std::string>{"JoinGroup(" + std::to_string(BoundSocket(*m_pSockets, c_SystemGroup)) +
                                       ", 0xc6336401, 0xe8010101)"},
              m_pSockets->CallsOf("JoinGroup"));
    EXPECT_EQ("CBridgingProcess Created", m_pLog->Texts().front());

    // Anything else on the group passes unchanged, from the wired address.
    const std::vector<uint8_t> UnitInfo = {1, 0, 0, 0, 77, 0, 0, 0};
    const std::vector<Datagram_t> Sent = Deliver(c_SystemGroup, UnitInfo, At(0xC6336409, 5800));
    ASSERT_EQ(1u, Sent.size());
    EXPECT_EQ(UnitInfo, Sent[0].Data);
    EXPECT_EQ(c_AllHosts, Sent[0].To);
    // Data that is not an announcement passes unchanged to the all-hosts group.
    EXPECT_EQ(At(c_W, 5800), Sent[0].From);
}

TEST_F(BridgingProcessTest, UnbindableSystemBridgeFailsTheStart)
{
    Create();
    // When the system bridge's transmit endpoint cannot be bound, Start returns false and logs
    // both endpoints with the BridgeError message at error priority.
    m_pSockets->FailBind(At(c_W, 5800));
    EXPECT_FALSE(m_pProcess->Start());
    ASSERT_FALSE(m_pLog->Lines.empty());
    EXPECT_EQ("Cannot bridge system messages (232.1.1.1:5800 to 192.0.2.1:5800): Socket Allocation Failed",
              m_pLog->Lines.back().Text);
    EXPECT_EQ(ISystemLog::e_Log_Error, m_pLog->Lines.back().Priority);
}

TEST_F(BridgingProcessTest, AnnouncementChoosesDataEndpoints)
{
    const struct
    {
        const char* Name;
        uint32_t DataAddress;
        uint16_t DataPort;
        IPEndpoint_t Receive; // on the wireless side
        IPEndpoint_t Wired;   // where the displays get the data
    } c_Cases[] = {
        {"no data endpoint", 0, 0, At(c_L, 4023), At(0xE8011701, 2574)},
        {"data group", 0xE8050505, 6000, At(0xE8050505, 6000), At(0xE8050505, 6000)},
    };
    for (const auto& Case : c_Cases)
    {
        SCOPED_TRACE(Case.Name);
        CreateAndStart();
        const std::vector<uint8_t> Relayed =
            BridgingProcessTest::Relayed(Announce(c_Radar, Case.DataAddress, Case.DataPort, c_ControlPort));

        // The displays are told to use the bridge.
        EXPECT_EQ(Case.Wired.Address, Read32(Relayed, 20));
        EXPECT_EQ(Case.Wired.Port, Read16(Relayed, 24));
        EXPECT_EQ(c_W, Read32(Relayed, 28));
        EXPECT_EQ(c_ControlPort, Read16(Relayed, 32));

        // Data: wireless receive endpoint to the wired destination.
        const std::vector<uint8_t> Payload = {0x42, 0x42, 0x42, 0x42, 0x42};
        std::vector<Datagram_t> Sent = Deliver(Case.Receive, Payload, At(c_Radar, 7000));
        ASSERT_EQ(1u, Sent.size());
        EXPECT_EQ(Payload, Sent[0].Data);
        EXPECT_EQ(Case.Wired, Sent[0].To);
        EXPECT_EQ(At(c_W, Case.Wired.Port), Sent[0].From);

        // Control: the displays' commands to the radar, from the wireless
        // address at the data receive port.
        Sent = Deliver(At(c_W, c_ControlPort), Payload, At(c_Display, 3333));
        ASSERT_EQ(1u, Sent.size());
        EXPECT_EQ(At(c_Radar, c_ControlPort), Sent[0].To);
        EXPECT_EQ(At(c_L, Case.Receive.Port), Sent[0].From);
    }
}

TEST_F(BridgingProcessTest, RadarWithoutDataEndpointGetsItsDataWhereCommandsComeFrom)
{
    CreateAndStart();
    Announce(c_Radar, 0, 0, c_ControlPort);
    const int DataSocket = BoundSocket(*m_pSockets, At(c_L, 4023));
    Deliver(At(c_W, c_ControlPort), {1, 2, 3, 4}, At(c_Display, 3333));
    // Commands leave through the data receive socket itself, so the radar sees them come from
    // where its data arrives.
    EXPECT_EQ("SendBatch(" + std::to_string(DataSocket) + ", [0xc6336417:10000 4 bytes])",
              m_pSockets->CallsOf("SendBatch").back());

    EXPECT_EQ(1u, m_pLog->Count("Radar Found, Control - 198.51.100.23:10000 Data - 0.0.0.0:0 Time: 0"));
    // RCfg lists the chosen endpoints: control transmit, data receive, data transmit and control
    // receive.
    EXPECT_EQ(1u, m_pLog->Count("RCfg CTx:198.51.100.23:10000 DRx:198.51.100.1:4023 DTx:232.1.23.1:2574 "
                                "CRx:192.0.2.1:10000"));
}

TEST_F(BridgingProcessTest, KnownRadarIsOnlyRefreshed)
{
    CreateAndStart();
    Announce(c_Radar, 0, 0, c_ControlPort);
    const size_t Sockets = m_pSockets->CallsOf("CreateSocket").size();

    // A later announcement with other endpoints creates no sockets. Its relayed copy keeps the
    // first configuration (2574 and the original control port), and "Radar Found" is logged once.
    m_pClock->Now = 20000;
    const std::vector<uint8_t> Relayed =
        BridgingProcessTest::Relayed(Announce(c_Radar, 0xE8050505, 6000, c_ControlPort + 1));
    EXPECT_EQ(Sockets, m_pSockets->CallsOf("CreateSocket").size());
    EXPECT_EQ(0xE8011701u, Read32(Relayed, 20));
    EXPECT_EQ(2574, Read16(Relayed, 24));
    EXPECT_EQ(c_ControlPort, Read16(Relayed, 32));
    EXPECT_EQ(1u, m_pLog->Count("Radar Found"));

    // Refreshed at 20000: still there at 49999.
    m_pProcess->DropStaleRadars(49999);
    EXPECT_EQ(0u, m_pLog->Count("Dropping Radar"));
}

TEST_F(BridgingProcessTest, NonRadarServiceCreatesNothing)
{
    CreateAndStart(5190);
    // This announcement is not a radar's: it passes through unchanged, and only the system
    // bridge's two sockets exist.
    const std::vector<uint8_t> Module = Announcement(0xE8000100, 5190, c_W, 5190, 41);
    const std::vector<Datagram_t> Sent = Deliver(c_SystemGroup, Module, At(c_Radar, 5800));
    ASSERT_EQ(1u, Sent.size());
    EXPECT_EQ(Module, Sent[0].Data);
    EXPECT_EQ(2u, m_pSockets->CallsOf("CreateSocket").size());
    EXPECT_EQ(0u, m_pLog->Count("Radar Found"));
}

TEST_F(BridgingProcessTest, EveryAcceptedAnnouncementNotifiesTheManager)
{
    CreateAndStart(5190);
    // Every accepted announcement sends this notice to the notify port on the wired address, as
    // well as the relayed announcement.
    const std::vector<uint8_t> Notice = {0x00, 0x10, 0x29, 0x00};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<Datagram_t> Sent = Announce(c_Radar, 0, 0, c_ControlPort);
        ASSERT_EQ(1u, CountTo(Sent, At(c_W, 5190)));
        for (const Datagram_t& Datagram : Sent)
        {
            if (Datagram.To == At(c_W, 5190))
            {
                EXPECT_EQ(Notice, Datagram.Data);
            }
        }
    }
    // From the data bridge's transmitting socket: no socket of its own.
    const std::string DataTx = std::to_string(BoundSocket(*m_pSockets, At(c_W, 2574)));
    size_t Notices = 0;
    for (const std::string& Call : m_pSockets->CallsOf("SendDatagram"))
    {
        if (Call.find(":5190") != std::string::npos)
        {
            EXPECT_EQ("SendDatagram(" + DataTx + ", 0xc0000201:5190, 4 bytes)", Call);
            ++Notices;
        }
    }
    EXPECT_EQ(3u, Notices);
    // Five sockets in all: two for the system bridge and three for the radar's bridges. Three
    // announcements still create them only once.
    EXPECT_EQ(5u, m_pSockets->CallsOf("CreateSocket").size());
}

TEST_F(BridgingProcessTest, NoNoticesWithoutNotifyPort)
{
    // With notify port 0, the relayed announcement is the only thing sent.
    CreateAndStart(0);
    for (int i = 0; i < 2; ++i)
    {
        const std::vector<Datagram_t> Sent = Announce(c_Radar, 0, 0, c_ControlPort);
        ASSERT_EQ(1u, Sent.size());
        EXPECT_EQ(c_AllHosts, Sent[0].To);
    }
}

TEST_F(BridgingProcessTest, RadarSignalReportIsFilledFromTheStationFile)
{
    const std::string Stations =
        m_Directory.Write("stations", "Station 02:00:00:00:00:17 (on wlan0)\n\tsignal avg:\t-61 dBm\n");
    CreateAndStart(0, Stations);
    Announce(c_Radar, 0, 0, c_ControlPort);
    testing::internal::CaptureStdout();
    const std::vector<Datagram_t> Sent =
        Deliver(At(c_L, 4023), {0x06, 0x00, 0x28, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}, At(c_Radar, 7000));
    // Output printed while handling the report is captured and discarded.
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(1u, Sent.size());
    // Bytes 4 to 7 become 1, and bytes 8 to 11 hold -61 as a little-endian 32-bit value
    // (0xFFFFFFC3, since 0xC3 - 256 = -61).
    EXPECT_EQ((std::vector<uint8_t>{0x06, 0x00, 0x28, 0x00, 1, 0, 0, 0, 0xC3, 0xFF, 0xFF, 0xFF}), Sent[0].Data);
}
