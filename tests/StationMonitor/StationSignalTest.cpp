/*
 * Tests CStationMonitor::ReadStationSignal against station files written into a scratch directory.
 * Each test builds a monitor over one file path, with a fake shell and a fake clock, and asks for
 * one MAC's signal. The main table sets out the parsing rules the tests expect. A station's block
 * starts at an unindented "Station <mac>" line, and the first "signal avg" line inside the
 * matching block that carries an in-range whole number is taken. A miss returns false and leaves
 * the out value as it was. The other tests cover unreadable paths, rereading the file on every
 * call, and what verbose mode prints.
 */
#include "fakes/CFakeMonotonicClock.h"
#include "fakes/CFakeShell.h"
#include "support/ScratchDirectory.h"
#include "StationMonitor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using namespace std::string_literals;

const std::string c_Mac = "02:1a:2b:3c:4d:5e";
// No case produces this value, so a case that expects it shows that ReadStationSignal left its out
// argument alone when it returned false.
const int c_Untouched = 12345;

// One station's block as the wireless tool prints it.
std::string Block(const std::string& Mac, const std::string& SignalAverageLine)
{
    // Each block carries a plain "signal:" line with bracketed values before the average, so the
    // cases check that only "signal avg" is taken. SignalAverageLine may be empty, which gives a
    // block with no average at all.
    return "Station " + Mac +
           " (on wlan0)\n"
           "\tinactive time:\t120 ms\n"
           "\trx bytes:\t123456\n"
           "\tsignal:  \t-40 [-42, -43] dBm\n" +
           SignalAverageLine + "\ttx bitrate:\t65.0 MBit/s MCS 7\n";
}

// One table row: File is the whole station file, Mac is the address asked for, and bFound and
// Signal are the expected return and out value.
struct SignalCase_t
{
    const char* Name;
    std::string File;
    std::string Mac;
    bool bFound;
    int Signal;
};

class StationSignalTest : public ::testing::Test
{
protected:
    // The ARP path points into the scratch directory, but no test here writes it. The clock is
    // passed by address, so the fixture's m_Clock outlives every monitor built here.
    std::unique_ptr<CStationMonitor> Monitor(const std::string& StationPath, int Verbosity = 0)
    {
        return std::make_unique<CStationMonitor>(StationPath, m_Dir / "arp", std::make_unique<CFakeShell>(), &m_Clock,
                                                 Verbosity);
    }

    CScratchDirectory m_Dir;
    CFakeMonotonicClock m_Clock;
};

TEST_F(StationSignalTest, TableOfStationFilesGivesTheMatchingStationsFirstAverage)
{
    // A second station whose average must never be reported for c_Mac, whether its block comes
    // before or after.
    const std::string Other = "02:00:00:00:00:99";
    // Pads a line to the longest one looked at, so that what follows would
    // start a line of its own if long lines were read in pieces.
    const auto Full = [](const std::string& Start)
    { return Start + std::string(CStationMonitor::c_StationLineLimit - Start.size(), ' '); };
    // The MAC matches without regard to case on either side. A shortened or empty MAC matches
    // nothing. "Station" must start the line, with a capital S. Full pads a line to
    // c_StationLineLimit, so what follows sits on the same line just past the limit; those cases
    // require that this tail is not read as a new line. The 100000-character station line still
    // matches, so a long line does not hide the MAC at its start.
    const SignalCase_t Cases[] = {
        {"only station", Block(c_Mac, "\tsignal avg:\t-43 [-45, -46] dBm\n"), c_Mac, true, -43},
        {"upper-case station line", Block("02:1A:2B:3C:4D:5E", "\tsignal avg:\t-43 dBm\n"), c_Mac, true, -43},
        {"upper-case MAC asked", Block(c_Mac, "\tsignal avg:\t-43 dBm\n"), "02:1A:2B:3C:4D:5E", true, -43},
        {"second station", Block(Other, "\tsignal avg:\t-70 dBm\n") + Block(c_Mac, "\tsignal avg:\t-44 dBm\n"), c_Mac,
         true, -44},
        {"first station, not the later one",
         Block(c_Mac, "\tsignal avg:\t-44 dBm\n") + Block(Other, "\tsignal avg:\t-70 dBm\n"), c_Mac, true, -44},
        {"matching block without an average does not take the next station's",
         Block(c_Mac, "") + Block(Other, "\tsignal avg:\t-70 dBm\n"), c_Mac, false, c_Untouched},
        {"plain signal line only", Block(c_Mac, ""), c_Mac, false, c_Untouched},
        {"first of two averages", Block(c_Mac, "\tsignal avg:\t-45 dBm\n\tsignal avg:\t-99 dBm\n"), c_Mac, true, -45},
        {"later block of the same station",
         Block(c_Mac, "") + Block(Other, "") + Block(c_Mac, "\tsignal avg:\t-46 dBm\n"), c_Mac, true, -46},
        {"average before any station line", "\tsignal avg:\t-50 dBm\n" + Block(c_Mac, ""), c_Mac, false, c_Untouched},
        {"station not in the file", Block(Other, "\tsignal avg:\t-70 dBm\n"), c_Mac, false, c_Untouched},
        {"shortened MAC names no station", Block(c_Mac, "\tsignal avg:\t-43 dBm\n"), "02:1a:2b:3c:4d:5", false,
         c_Untouched},
        {"empty MAC names no station", Block(c_Mac, "\tsignal avg:\t-43 dBm\n"), "", false, c_Untouched},
        {"station line without interface", "Station " + c_Mac + "\n signal avg: -47\n", c_Mac, true, -47},
        {"station prefix is case-sensitive", "station " + c_Mac + "\n\tsignal avg: -47\n", c_Mac, false, c_Untouched},
        {"indented station line is not a station", "  Station " + c_Mac + "\n\tsignal avg: -47\n", c_Mac, false,
         c_Untouched},
        {"spaces instead of tabs, no unit", "Station " + c_Mac + "\n    signal   avg:   -48\n", c_Mac, true, -48},
        {"no space at all", "Station " + c_Mac + "\nsignalavg:-49\n", c_Mac, true, -49},
        {"plus sign and zero", "Station " + c_Mac + "\n\tsignal avg: +0 dBm\n", c_Mac, true, 0},
        {"positive value", "Station " + c_Mac + "\n\tsignal avg: 7 dBm\n", c_Mac, true, 7},
        {"line without a number is skipped",
         "Station " + c_Mac + "\n\tsignal avg: dBm\n\tsignal avg: -\n\tsignal avg: +-3\n\tsignal avg: -51\n", c_Mac,
         true, -51},
        {"number out of range is skipped",
         "Station " + c_Mac + "\n\tsignal avg: 99999999999999999999\n\tsignal avg: -2147483649\n\tsignal avg: -52\n",
         c_Mac, true, -52},
        {"no newline at the end", "Station " + c_Mac + "\n\tsignal avg: -61", c_Mac, true, -61},
        {"carriage returns", "Station " + c_Mac + " (on wlan0)\r\n\tsignal avg: -62 dBm\r\n", c_Mac, true, -62},
        {"empty file", "", c_Mac, false, c_Untouched},
        {"station line only, no newline", "Station " + c_Mac, c_Mac, false, c_Untouched},
        {"binary junk around the block", "\0\xff\n\0Station \0\n"s + Block(c_Mac, "\tsignal avg: -63\n") + "\0\0"s,
         c_Mac, true, -63},
        {"tail of an overlong station line is not a station line",
         Full("Station " + Other) + "Station " + c_Mac + "\n\tsignal avg: -70\n", c_Mac, false, c_Untouched},
        {"tail of an overlong attribute line is not an average",
         "Station " + c_Mac + "\n" + Full("\trx bytes:") + "signal avg: -99\n\tsignal avg: -64\n", c_Mac, true, -64},
        {"overlong station line of the station still matches",
         "Station " + c_Mac + " " + std::string(100000, 'x') + "\n\tsignal avg: -65\n", c_Mac, true, -65},
        {"endless line without newline", std::string(1000000, 'S'), c_Mac, false, c_Untouched},
    };
    // Each case overwrites the same "stations" file and builds a fresh monitor, so no case sees
    // another's file.
    for (const SignalCase_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const auto pMonitor = Monitor(m_Dir.Write("stations", Case.File));
        // Reset before every call, so a leftover value from an earlier case cannot pass for the
        // expected one.
        int Signal = c_Untouched;
        EXPECT_EQ(pMonitor->ReadStationSignal(Case.Mac, Signal), Case.bFound);
        EXPECT_EQ(Signal, Case.Signal);
    }
}

TEST_F(StationSignalTest, UnreadableStationFileGivesFalse)
{
    // An empty path, a file that does not exist and a directory; none can be read as a station
    // file.
    const std::string Paths[] = {"", m_Dir / "absent", m_Dir.Root()};
    for (const std::string& Path : Paths)
    {
        SCOPED_TRACE(Path);
        int Signal = c_Untouched;
        EXPECT_FALSE(Monitor(Path)->ReadStationSignal(c_Mac, Signal));
        EXPECT_EQ(Signal, c_Untouched);
    }
}

// One monitor, with the file rewritten between calls: it gives -43, then -71, then false. A value
// found earlier is therefore not kept between calls.
TEST_F(StationSignalTest, FileIsReadAfreshForEveryLookup)
{
    const std::string Path = m_Dir.Write("stations", Block(c_Mac, "\tsignal avg:\t-43 dBm\n"));
    const auto pMonitor = Monitor(Path);
    int Signal = 0;
    ASSERT_TRUE(pMonitor->ReadStationSignal(c_Mac, Signal));
    EXPECT_EQ(Signal, -43);

    m_Dir.Write("stations", Block(c_Mac, "\tsignal avg:\t-71 dBm\n"));
    ASSERT_TRUE(pMonitor->ReadStationSignal(c_Mac, Signal));
    EXPECT_EQ(Signal, -71);

    m_Dir.Write("stations", Block(c_Mac, ""));
    // The average is gone, so the lookup fails even though the same station is still listed.
    EXPECT_FALSE(pMonitor->ReadStationSignal(c_Mac, Signal));
}

TEST_F(StationSignalTest, StationsAndTheValueFoundArePrintedOnlyWhenVerbose)
{
    // The asked-for station sits between two stations without averages. At verbosity 1 the
    // expected output names the first two stations and the value, but not the third, so reading
    // stops once the value is found.
    const std::string Path =
        m_Dir.Write("stations", Block("02:00:00:00:00:99", "") + Block(c_Mac, "\tsignal avg:\t-43 dBm\n") +
                                    Block("02:00:00:00:00:98", ""));
    const struct
    {
        int Verbosity;
        std::string Printed;
    } Cases[] = {
        {0, ""},
        {1, "Found station 02:00:00:00:00:99 (on wlan0)\n"
            "Found station 02:1a:2b:3c:4d:5e (on wlan0)\n"
            "ZRT signal strength -43\n"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Verbosity);
        const auto pMonitor = Monitor(Path, Case.Verbosity);
        int Signal = 0;
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(pMonitor->ReadStationSignal(c_Mac, Signal));
        // At verbosity 0 nothing at all may reach stdout, even though the lookup succeeds.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), Case.Printed);
        EXPECT_EQ(Signal, -43);
    }
}

} // namespace
