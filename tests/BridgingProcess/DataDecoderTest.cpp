/*
 * Exercises the data decoder that fills in a radar's wireless signal strength. For a 12-byte
 * report whose filled byte is zero, the decoder maps the source address to a MAC through the ARP
 * file and looks that MAC up in the station file. It then writes the signal average into bytes 8
 * to 11 and sets the filled byte to one. Reports that cannot be resolved pass unfilled, other
 * datagrams pass untouched, and with no station file the reports are dropped. Most tests also
 * check that the fake shell recorded no command.
 */
#include "KelvaraDataDecoder.h"

#include "FakeSockets.h"
#include "fakes/CFakeMonotonicClock.h"
#include "fakes/CFakeShell.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t c_Radar = 0xC6336402; // 198.51.100.2

const char* const c_Arp = "IP address       HW type     Flags       HW address            Mask     Device\n"
                          "198.51.100.2     0x1         0x2         02:aa:bb:cc:dd:02     *        wlan0\n"
                          "198.51.100.3     0x1         0x2         02:aa:bb:cc:dd:03     *        wlan0\n";

// The MAC is upper case here but lower case in the ARP table, and the first test still fills, so
// the match ignores case; the value used is signal avg (-42), not signal (-40).
const char* const c_Stations = "Station 02:AA:BB:CC:DD:02 (on wlan0)\n"
                               "\tinactive time:\t10 ms\n"
                               "\tsignal:  \t-40 [-40] dBm\n"
                               "\tsignal avg:\t-42 [-42] dBm\n";

// Byte 4 is the filled flag and bytes 8 to 11 the signal, little-endian; whatever signal bytes
// arrive are overwritten when the report is filled.
std::vector<uint8_t> Report(uint8_t Filled, std::array<uint8_t, 4> Signal = {0, 0, 0, 0})
{
    return {0x06, 0x00, 0x28, 0x00, Filled, 0, 0, 0, Signal[0], Signal[1], Signal[2], Signal[3]};
}

class DataDecoderTest : public ::testing::Test
{
protected:
    // The shell is owned by the station monitor inside the returned decoder, so m_pShell is valid
    // only while that decoder lives, and each call repoints it.
    std::unique_ptr<CKelvaraDataDecoder> Make(const std::string& StationFile)
    {
        auto pShell = std::make_unique<CFakeShell>();
        m_pShell = pShell.get();
        return std::make_unique<CKelvaraDataDecoder>(
            StationFile, std::make_unique<CStationMonitor>(StationFile, m_ArpFile, std::move(pShell), &m_Clock, 0));
    }

    // Shows Data from Source to the decoder; returns the datagram as left.
    Datagram_t Show(CKelvaraDataDecoder& Decoder, const std::vector<uint8_t>& Data, uint32_t Source = c_Radar)
    {
        Datagram_t Datagram;
        Datagram.Valid = true;
        Datagram.Data = Data;
        Datagram.From = At(Source, 4000);
        Decoder.ProcessMessage(Datagram);
        return Datagram;
    }

    CScratchDirectory m_Directory;
    const std::string m_ArpFile = m_Directory.Write("arp", c_Arp);
    const std::string m_StationFile = m_Directory.Write("stations", c_Stations);
    CFakeShell* m_pShell = nullptr;
    CFakeMonotonicClock m_Clock;
};

} // namespace

TEST_F(DataDecoderTest, UnfilledReportGetsTheStationsSignalAverage)
{
    auto pDecoder = Make(m_StationFile);
    // Anything written to stdout while the report is processed is captured and thrown away.
    testing::internal::CaptureStdout();
    const Datagram_t Datagram = Show(*pDecoder, Report(0, {0x11, 0x22, 0x33, 0x44}));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Datagram.Valid);
    // Filled 1, -42 as a little-endian two's complement.
    EXPECT_EQ(Report(1, {0xD6, 0xFF, 0xFF, 0xFF}), Datagram.Data);
    EXPECT_TRUE(m_pShell->Events.empty());
}

TEST_F(DataDecoderTest, ReportsPassUnfilledWhenNothingIsKnown)
{
    const struct
    {
        const char* Name;
        uint32_t Source;
        const char* Stations;
    } c_Cases[] = {
        {"address not in the ARP table", 0xC6336409, c_Stations},
        {"station not in the file", 0xC6336403, c_Stations},
        {"station without a signal average", c_Radar, "Station 02:aa:bb:cc:dd:02\n\tsignal:  \t-40 dBm\n"},
    };
    for (const auto& Case : c_Cases)
    {
        SCOPED_TRACE(Case.Name);
        auto pDecoder = Make(m_Directory.Write("case-stations", Case.Stations));
        testing::internal::CaptureStdout();
        const Datagram_t Datagram = Show(*pDecoder, Report(0), Case.Source);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(Datagram.Valid);
        EXPECT_EQ(Report(0), Datagram.Data);
    }
}

TEST_F(DataDecoderTest, OnlyExactUnfilledReportsAreLookedAt)
{
    std::vector<uint8_t> Longer = Report(0);
    Longer.push_back(0);
    std::vector<uint8_t> Shorter = Report(0);
    Shorter.pop_back();
    const std::vector<uint8_t> Heartbeat = {0x00, 0x00, 0x28, 0x00, 'R', 'a', 'd', 'a', 'r', 0, 0, 0};
    // An already filled report, one byte too long or short, a heartbeat and a bare two-byte prefix
    // all pass unchanged: only an exact 12-byte unfilled report is rewritten.
    const std::vector<uint8_t> Cases[] = {Report(1, {0xD6, 0xFF, 0xFF, 0xFF}), Longer, Shorter, Heartbeat,
                                          Bytes({0x06, 0x00})};
    auto pDecoder = Make(m_StationFile);
    for (const std::vector<uint8_t>& Data : Cases)
    {
        SCOPED_TRACE(Data.size());
        const Datagram_t Datagram = Show(*pDecoder, Data);
        EXPECT_TRUE(Datagram.Valid);
        EXPECT_EQ(Data, Datagram.Data);
    }
    EXPECT_TRUE(m_pShell->Events.empty());
}

TEST_F(DataDecoderTest, WithoutStationFileReportsAreDroppedAndDataPasses)
{
    // An empty station file path turns filling off, and then every 12-byte report is dropped,
    // filled or not, while the 13-byte datagram below still passes.
    auto pDecoder = Make("");
    EXPECT_FALSE(Show(*pDecoder, Report(0)).Valid);
    EXPECT_FALSE(Show(*pDecoder, Report(1)).Valid);
    std::vector<uint8_t> NotAReport = Report(0);
    NotAReport.push_back(0);
    EXPECT_TRUE(Show(*pDecoder, NotAReport).Valid);
    EXPECT_TRUE(m_pShell->Events.empty());
}

TEST_F(DataDecoderTest, MacIsLookedUpOncePerRadar)
{
    auto pDecoder = Make(m_StationFile);
    testing::internal::CaptureStdout();
    Show(*pDecoder, Report(0));
    // The ARP table loses the entry: the cached MAC still serves.
    m_Directory.Write("arp", "IP address HW type Flags HW address Mask Device\n");
    const Datagram_t Second = Show(*pDecoder, Report(0));
    testing::internal::GetCapturedStdout();
    // Still filled with -42 although the ARP file now lists no address at all.
    EXPECT_EQ(Report(1, {0xD6, 0xFF, 0xFF, 0xFF}), Second.Data);
    EXPECT_TRUE(m_pShell->Events.empty());
}
