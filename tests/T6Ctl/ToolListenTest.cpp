/*
 * Runs the discover, status and radar watch commands against scripted traffic and checks their
 * output. AnnounceRadar schedules a relayed radar's service info every second, and module
 * announcements come from the fixture. Status reports and raw radar data are scheduled straight
 * onto the data endpoints. The fake clock moves only 100 ms per empty wait, so the --time and -t
 * limits play out in simulated time, and some tests check how far the clock got.
 */
#include "ToolFixture.h"

using namespace T6Ctl;
using namespace T6CtlTest;

namespace
{
const IPEndpoint_t c_RadarData{0xE8010201, 2574};

// Builds a status report carrying a sensor reading and a since-heard time in milliseconds.
std::vector<uint8_t> Status(uint32_t Sensor, uint32_t SinceHeard)
{
    CKelvaraMsg<T6StatusMessage> Msg;
    Msg.Body().SetSensorReading(Sensor);
    Msg.Body().SetSinceHeardMs(SinceHeard);
    return Bytes(Msg);
}

// Filled marks whether the report holds a reading; the watch test shows that an unfilled report is
// ignored.
std::vector<uint8_t> Signal(uint32_t Filled, int32_t Dbm)
{
    CKelvaraMsg<WifiSignalStrength_t> Msg;
    Msg.Body().SetFilled(Filled);
    Msg.Body().SetSignal(Dbm);
    return Bytes(Msg);
}

class ToolListenTest : public ToolFixture
{
protected:
    // Sent from port 5800 of the module's address with service type 40, so the module is the
    // bridge. Control is at the module's port 10000.
    void AnnounceRadar(uint32_t NodeId = 0x0A5C0DE5, IPEndpoint_t Data = c_RadarData)
    {
        for (uint64_t At = 0; At < 20000; At += 1000)
        {
            m_Network.At(At, c_AnnouncementEndpoint, ServiceInfo(NodeId, 40, {c_Module, 10000}, Data),
                         {c_Module, 5800});
        }
    }
};

TEST_F(ToolListenTest, DiscoverListsModulesAndRadarsAsTableOrJson)
{
    AnnounceModule();
    AnnounceRadar();
    EXPECT_EQ(c_Exit_Success, Run({"discover", "--time", "2"}));
    // Without a terminal each table is printed once, under its own header line.
    EXPECT_EQ("MODULE      ADDRESS          NAME          MODEL  CONTROL\n"
              "0xcbc4d239  192.0.2.1        Kelvara_T6    77     192.0.2.1:5190\n"
              "RADAR       BRIDGE           TYPE  CONTROL                DATA\n"
              "0x0a5c0de5  192.0.2.1        40    192.0.2.1:10000        232.1.2.1:2574\n",
              Out());
    m_Console.m_Out.str("");
    EXPECT_EQ(c_Exit_Success, Run({"discover", "--json", "--time", "2"}));
    EXPECT_EQ("{\"kind\":\"module\",\"node_id\":\"0xcbc4d239\",\"address\":\"192.0.2.1\",\"unit_name\":\"Kelvara_T6\","
              "\"model_code\":77,\"control\":\"192.0.2.1:5190\",\"data\":\"232.0.1.0:5190\"}\n"
              "{\"kind\":\"radar\",\"node_id\":\"0x0a5c0de5\",\"service_type\":40,\"bridge\":\"192.0.2.1\","
              "\"control\":\"192.0.2.1:10000\",\"data\":\"232.1.2.1:2574\"}\n",
              Out());
}

TEST_F(ToolListenTest, DiscoverOnATerminalRedrawsTheTableInPlace)
{
    m_Console.m_bTerminal = true;
    // The unit info arrives half a second later. The first draw therefore shows the module row
    // with - for the name, and the second draw replaces it.
    m_Network.At(0, c_AnnouncementEndpoint, ModuleServiceInfo(), c_ModuleTx);
    m_Network.At(500, c_AnnouncementEndpoint, UnitInfo(c_NodeId, "Kelvara_T6"), c_ModuleTx);
    EXPECT_EQ(c_Exit_Success, Run({"discover", "--time", "1"}));
    const std::string Text = Out();
    // Drawn twice: the second time over the first two lines.
    EXPECT_NE(std::string::npos, Text.find("0xcbc4d239  192.0.2.1        -")) << Text;
    // ESC [2A moves the cursor up two lines and ESC [J clears below it, erasing the header and
    // module row before the redraw.
    EXPECT_NE(std::string::npos, Text.find("\x1b[2A\x1b[J")) << Text;
    // The completed row is 35 characters from its name to the newline, so this places its newline
    // at the very end: nothing follows the final draw.
    EXPECT_EQ(Text.size() - 1, Text.rfind("Kelvara_T6    77     192.0.2.1:5190\n") + 35) << Text;
}

TEST_F(ToolListenTest, StatusShowsTheModulesOwnReportsOnly)
{
    m_Network.At(100, c_ModuleDataEndpoint, Status(7, 100), {0xC0000203, 5190}); // another module
    // All-ones sensor and since-heard values are printed as unreadable and never heard.
    m_Network.At(900, c_ModuleDataEndpoint, Status(0xFFFFFFFF, 0xFFFFFFFF), c_ModuleControl);
    m_Network.At(1900, c_ModuleDataEndpoint, Status(1234, 850), c_ModuleControl);
    // Without --follow the command prints one report from the module and exits, so the 1900 ms
    // report is not shown here.
    EXPECT_EQ(c_Exit_Success, Run({"-m", "192.0.2.1", "status"}));
    EXPECT_EQ("sensor unreadable, radar last heard never (since the module started)\n", Out());
    m_Console.m_Out.str("");
    EXPECT_EQ(c_Exit_Success, Run({"-m", "192.0.2.1", "status", "--follow", "--time", "2", "--json"}));
    EXPECT_EQ("{\"module\":\"192.0.2.1\",\"sensor\":1234,\"since_heard_ms\":850}\n", Out());
    m_Console.m_Out.str("");
    // No further reports are scheduled, so a 1 s limit ends with c_Exit_Timeout.
    EXPECT_EQ(c_Exit_Timeout, Run({"-m", "192.0.2.1", "status", "-t", "1"}));
}

TEST_F(ToolListenTest, RadarWatchCountsEachSecondAndShowsTheFilledSignal)
{
    AnnounceRadar();
    // From 2 s on, one datagram every 100 ms for 2 s, with signal reports:
    // one unfilled (ignored), then filled ones; then nothing.
    for (uint64_t At = 2000; At < 4000; At += 100)
        m_Network.At(At, c_RadarData, std::vector<uint8_t>(100, 0), {0xC0000201, 2574});
    m_Network.At(2050, c_RadarData, Signal(0, -99), {c_Module, 2574});
    m_Network.At(2550, c_RadarData, Signal(1, -61), {c_Module, 2574});
    EXPECT_EQ(c_Exit_Success, Run({"radar", "watch", "0x0a5c0de5", "--time", "5", "--json"})) << Err();
    std::vector<std::string> Lines;
    std::istringstream Stream(Out());
    for (std::string Line; std::getline(Stream, Line);)
        Lines.push_back(Line);
    ASSERT_EQ(5u, Lines.size()) << Out();
    // Second 1 is silent because the data starts at 2000 ms, and no signal has been reported yet.
    EXPECT_NE(std::string::npos, Lines[0].find("\"second\":1,\"datagrams\":0,\"bytes\":0,")) << Lines[0];
    EXPECT_NE(std::string::npos, Lines[0].find("\"signal_dbm\":null")) << Lines[0];
    // The busy seconds: 10 or 11 datagrams of 100 bytes plus the reports,
    // short gaps, the filled signal.
    size_t Datagrams = 0;
    for (const auto& Line : Lines)
    {
        const size_t At = Line.find("\"datagrams\":") + 12;
        Datagrams += std::stoul(Line.substr(At));
    }
    // The 20 data datagrams plus the two signal reports give 22 across the five lines.
    EXPECT_EQ(22u, Datagrams);
    // The -61 dBm report at 2550 ms shows up in the third line; the -99 one was unfilled.
    EXPECT_NE(std::string::npos, Lines[2].find("\"longest_gap_ms\":100,\"signal_dbm\":-61")) << Lines[2];
    // Silent again: the gap grows, the last signal stays.
    EXPECT_NE(std::string::npos, Lines[4].find("\"datagrams\":0")) << Lines[4];
    EXPECT_NE(std::string::npos, Lines[4].find("\"signal_dbm\":-61")) << Lines[4];
    const size_t Gap = Lines[4].find("\"longest_gap_ms\":") + 17;
    EXPECT_GE(std::stoul(Lines[4].substr(Gap)), 1000u) << Lines[4];
    // It listened on the relayed group.
    EXPECT_EQ(1u, m_Network.CallsOf("JoinGroup").size() - 2);
}

TEST_F(ToolListenTest, RadarWatchNeedsOneRadar)
{
    AnnounceRadar();
    AnnounceRadar(0x0B0B0B0B, {0xE8010301, 2574});
    // With two radars relayed and none named, the command stops with a usage error that lists
    // both.
    EXPECT_EQ(c_Exit_Usage, Run({"radar", "watch", "--time", "1"}));
    EXPECT_NE(std::string::npos, Err().find("several radars are relayed (0x0a5c0de5 on 232.1.2.1:2574, 0x0b0b0b0b on "
                                            "232.1.3.1:2574); name one"))
        << Err();
    // The clock starts at 1000 ms, so staying under 2500 ms bounds how long the tool listened
    // before refusing.
    EXPECT_LT(m_Clock.m_Now, 2500u);
    m_Console.m_Err.str("");
    // A radar can be named by its data group address instead of its node id.
    EXPECT_EQ(c_Exit_Success, Run({"radar", "watch", "232.1.3.1", "--time", "1"}));
    EXPECT_NE(std::string::npos, Out().find("radar 0x0b0b0b0b: data on 232.1.3.1:2574, relayed by 192.0.2.1")) << Out();
    // A node id that no announcement carries ends in c_Exit_Timeout.
    EXPECT_EQ(c_Exit_Timeout, Run({"radar", "watch", "0x0c0c0c0c", "-t", "1"}));
}

TEST_F(ToolListenTest, InterruptEndsAFollowAtOnce)
{
    m_Network.At(0, c_ModuleDataEndpoint, Status(5, 5), c_ModuleControl);
    // With the responder cleared, nothing answers what the tool sends.
    m_Network.m_OnSend = nullptr;
    m_Console.m_bInterrupted = true;
    // Interrupted is already true, so status gives c_Exit_Timeout and reports the interruption
    // even though a report is scheduled at 0 ms.
    EXPECT_EQ(c_Exit_Timeout, Run({"-m", "192.0.2.1", "status"}));
    EXPECT_NE(std::string::npos, Err().find("interrupted")) << Err();
}
} // namespace
