/*
 * Tests how the bridging process refuses announcements it cannot or should not bridge. The refused
 * cases are endpoints on reserved wired-side ports, endpoints with only half an address, a table
 * already holding c_MaxRadars radars, and unit info from a radar no longer bridged. Each refusal
 * is logged once and leaves no socket open, with nothing ever bound at the reserved ports, while
 * radars already bridged keep flowing. UnitInfo builds a unit information message whose address
 * record the process rewrites to its wired address only while the radar is bridged.
 */
#include "ProcessFixture.h"

#include <set>

namespace
{
constexpr uint32_t c_Good = 0xC6336417;    // 198.51.100.23
constexpr uint32_t c_Hostile = 0xC6336405; // 198.51.100.5
constexpr uint16_t c_ControlPort = 10000;
constexpr uint32_t c_Group = 0xE8050505; // 232.5.5.5
const std::vector<uint8_t> c_Payload = {0xDA, 0x7A, 0xDA, 0x7A};
const IPEndpoint_t c_GoodData = At(c_L, 4023);
const IPEndpoint_t c_GoodGroup = At(0xE8011701, 2574);

// Keeps, in order, the log lines that contain Text, so a test can compare exactly which refusals
// were logged.
std::vector<std::string> Containing(const std::vector<std::string>& Lines, const std::string& Text)
{
    std::vector<std::string> Found;
    for (const std::string& Line : Lines)
        if (Line.find(Text) != std::string::npos)
            Found.push_back(Line);
    return Found;
}

// A UnitInfoV2 whose address record names the radar's own control endpoint.
std::vector<uint8_t> UnitInfo(uint32_t Radar, uint16_t ControlPort)
{
    // Sixty zero bytes with a 2 in byte 0, then a 10-byte record at offset 60 that holds the radar
    // address at 64 and the control port at 68, both little-endian.
    std::vector<uint8_t> Data(60, 0);
    Data[0] = 2;
    const std::vector<uint8_t> Record = {8,
                                         0,
                                         2,
                                         0,
                                         static_cast<uint8_t>(Radar),
                                         static_cast<uint8_t>(Radar >> 8),
                                         static_cast<uint8_t>(Radar >> 16),
                                         static_cast<uint8_t>(Radar >> 24),
                                         static_cast<uint8_t>(ControlPort),
                                         static_cast<uint8_t>(ControlPort >> 8)};
    Data.insert(Data.end(), Record.begin(), Record.end());
    // Byte 52 holds the count of bytes from offset 54 to the end: 70 - 54 = 16 here.
    Data[52] = static_cast<uint8_t>(Data.size() - 54);
    return Data;
}
} // namespace

TEST_F(BridgingProcessTest, RadarWhoseEndpointsCannotServeIsRefusedOnceAndKeepsNoSocket)
{
    // Port 5190 is reserved whether or not notices are on, and so are the notify port and 5800,
    // for data and control alike; an endpoint with an address but no port, or a port but no
    // address, is refused too.
    const struct
    {
        const char* Name;
        uint16_t NotifyPort;
        uint32_t DataAddress;
        uint16_t DataPort;
        uint16_t ControlPort;
        const char* Logged;
    } c_Cases[] = {
        {"control at the manager's port", 5190, 0, 0, 5190,
         "(data 198.51.100.1:4005, control 192.0.2.1:5190): Control port 5190 is reserved on the wired side"},
        {"control at the manager's port, no notices", 0, 0, 0, 5190,
         "(data 198.51.100.1:4005, control 192.0.2.1:5190): Control port 5190 is reserved on the wired side"},
        {"control at another notify port", 6100, 0, 0, 6100,
         "(data 198.51.100.1:4005, control 192.0.2.1:6100): Control port 6100 is reserved on the wired side"},
        {"control at the system port", 5190, 0, 0, 5800,
         "(data 198.51.100.1:4005, control 192.0.2.1:5800): Control port 5800 is reserved on the wired side"},
        {"data sent from the manager's port", 5190, c_Group, 5190, c_ControlPort,
         "(data 232.5.5.5:5190, control 192.0.2.1:10000): Data port 5190 is reserved on the wired side"},
        {"data sent from the notify port", 6100, c_Group, 6100, c_ControlPort,
         "(data 232.5.5.5:6100, control 192.0.2.1:10000): Data port 6100 is reserved on the wired side"},
        {"data sent from the system port", 5190, c_Group, 5800, c_ControlPort,
         "(data 232.5.5.5:5800, control 192.0.2.1:10000): Data port 5800 is reserved on the wired side"},
        {"data address without a port", 5190, c_Group, 0, c_ControlPort,
         "(data 232.5.5.5:0, control 192.0.2.1:10000): Data endpoint has no port"},
        {"data port without an address", 5190, 0, 6000, c_ControlPort,
         "(data 0.0.0.0:6000, control 192.0.2.1:10000): Data endpoint has no address"},
        {"control without a port", 5190, 0, 0, 0,
         "(data 198.51.100.1:4005, control 192.0.2.1:0): Control endpoint has no port"},
    };
    for (const auto& Case : c_Cases)
    {
        SCOPED_TRACE(Case.Name);
        CreateAndStart(Case.NotifyPort);
        Announce(c_Good, 0, 0, c_ControlPort);
        const std::set<int> Before = m_pSockets->OpenSockets();
        // Three tries per case, so the single expected log line shows that repeats are silent.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Announce(c_Hostile, Case.DataAddress, Case.DataPort, Case.ControlPort).empty());

        EXPECT_EQ(std::vector<std::string>{std::string("Radar 198.51.100.5 not bridged ") + Case.Logged},
                  Containing(m_pLog->Texts(), "not bridged"));
        EXPECT_EQ(Before, m_pSockets->OpenSockets());
        // Nothing may ever have been bound on the wired address at 5190 or at the case's notify
        // port.
        for (uint16_t Reserved : {uint16_t{5190}, Case.NotifyPort})
            EXPECT_LT(BoundSocket(*m_pSockets, At(c_W, Reserved)), 0) << Reserved;

        // The radar bridged before goes on as if nothing had happened.
        EXPECT_EQ(1u, CountTo(Deliver(c_GoodData, c_Payload, At(c_Good, 7000)), c_GoodGroup));
        EXPECT_EQ(1u, CountTo(Announce(c_Good, 0, 0, c_ControlPort), c_AllHosts));
    }
}

TEST_F(BridgingProcessTest, RadarTableIsBoundedAndSaysSoOnceEachTimeItFills)
{
    CreateAndStart(5190);
    Announce(c_Good, 0, 0, c_ControlPort);
    const std::set<int> WithOneRadar = m_pSockets->OpenSockets();

    // Spoofed sources, each announcing once; each would be a radar of its own.
    const auto Flood = [this](uint32_t First, uint32_t Count)
    {
        size_t Relayed = 0;
        for (uint32_t i = 0; i < Count; ++i)
            Relayed +=
                CountTo(Announce(0xC6330000 + First + i, 0, 0, static_cast<uint16_t>(20000 + First + i)), c_AllHosts);
        return Relayed;
    };
    m_pClock->Now = 1000;
    EXPECT_EQ(CBridgingProcess::c_MaxRadars - 1, Flood(0x100, 300));
    EXPECT_EQ(
        std::vector<std::string>{"Radar 198.51.1.7 not bridged: already bridging 8 radars, the most there may be"},
        Containing(m_pLog->Texts(), "already bridging"));
    EXPECT_EQ(CBridgingProcess::c_MaxRadars, m_pLog->Count("Radar Found"));

    // The radar that was there first keeps flowing and being refreshed.
    EXPECT_EQ(1u, CountTo(Deliver(c_GoodData, c_Payload, At(c_Good, 7000)), c_GoodGroup));
    m_pClock->Now = 25000;
    EXPECT_EQ(1u, CountTo(Announce(c_Good, 0, 0, c_ControlPort), c_AllHosts));

    // The spoofed radars fall silent and go with all their sockets.
    m_pClock->Now = 31000;
    // The flood was heard at 1000 and is now 30000 ms silent, while c_Good, heard at 25000, stays.
    m_pProcess->DropStaleRadars(31000);
    EXPECT_EQ(CBridgingProcess::c_MaxRadars - 1, m_pLog->Count("Dropping Radar"));
    EXPECT_EQ(WithOneRadar, m_pSockets->OpenSockets());

    // There is room again for a genuine radar, and a full table is told again.
    const std::vector<Datagram_t> Sent = Announce(0xC6336418, 0, 0, c_ControlPort + 1);
    EXPECT_EQ(1u, CountTo(Sent, c_AllHosts));
    EXPECT_EQ(1u, CountTo(Sent, At(c_W, 5190)));
    // Ten more sources fill the table again, and the full-table line is written a second time,
    // once for this filling.
    Flood(0x200, 10);
    EXPECT_EQ(2u, Containing(m_pLog->Texts(), "already bridging").size());
}

TEST_F(BridgingProcessTest, UnitInfoOfARadarNoLongerBridgedPassesUnchanged)
{
    CreateAndStart();
    const std::vector<uint8_t> Info = UnitInfo(c_Good, c_ControlPort);
    Announce(c_Good, 0, 0, c_ControlPort);
    std::vector<Datagram_t> Sent = Deliver(c_SystemGroup, Info, At(c_Good, 5800));
    ASSERT_EQ(1u, Sent.size());
    // Offset 64 is the record's address, rewritten to the wired address while c_Good is bridged.
    EXPECT_EQ(c_W, Read32(Sent[0].Data, 64));

    // Dropped, then found again with bridges that cannot be had.
    m_pProcess->DropStaleRadars(30000);
    // After the drop the same info comes out byte for byte unchanged.
    EXPECT_EQ(Info, Relayed(Deliver(c_SystemGroup, Info, At(c_Good, 5800))));
    m_pSockets->FailBind(At(c_W, c_ControlPort));
    m_pClock->Now = 31000;
    EXPECT_TRUE(Announce(c_Good, 0, 0, c_ControlPort).empty());
    EXPECT_EQ(Info, Relayed(Deliver(c_SystemGroup, Info, At(c_Good, 5800))));

    // Refused outright after a drop: the same.
    m_pSockets->AllowBind(At(c_W, c_ControlPort));
    Announce(c_Good, 0, 0, c_ControlPort);
    EXPECT_EQ(c_W, Read32(Relayed(Deliver(c_SystemGroup, Info, At(c_Good, 5800))), 64));
    m_pProcess->DropStaleRadars(61000);
    m_pClock->Now = 62000;
    // Control port 5190 is reserved, so this reannouncement is refused outright, not failed at a
    // bind.
    EXPECT_TRUE(Announce(c_Good, 0, 0, 5190).empty());
    EXPECT_EQ(Info, Relayed(Deliver(c_SystemGroup, Info, At(c_Good, 5800))));
}
