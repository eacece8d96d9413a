/*
 * Runs CLinuxShellRunner against the real shell. Run must return only after the whole command line
 * has finished, failing or missing commands must be ignored, and ping with the options the station
 * lookup uses must answer on loopback. The last test runs a real CStationMonitor end to end.
 */
#include "FixtureDirectory.h"
#include "LinuxShellRunner.h"
#include "StationMonitor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

TEST(LinuxShellRunnerTest, CommandLineRunsThroughTheShellToItsEnd)
{
    CFixtureDirectory Dir;
    CLinuxShellRunner Shell;
    Shell.Run("echo one > '" + Dir / "out" + "' && sleep 0.2 && echo two >> '" + Dir / "out" + "'");
    EXPECT_TRUE(std::filesystem::exists(Dir / "out"));
    // "one\n" and "two\n" make 8 bytes, so the second echo, after the sleep, had finished before
    // Run returned.
    EXPECT_EQ(std::filesystem::file_size(Dir / "out"), 8u);
}

TEST(LinuxShellRunnerTest, FailingOrMissingCommandIsIgnored)
{
    CLinuxShellRunner Shell;
    // This test has no assertion: it passes if Run returns after a non-zero exit and after an
    // unknown command.
    Shell.Run("exit 3");
    Shell.Run("no-such-command-here 2> /dev/null");
}

TEST(LinuxShellRunnerTest, PingWithTheBridgesOptionsAnswersOnLoopback)
{
    CFixtureDirectory Dir;
    CLinuxShellRunner Shell;
    Shell.Run("ping -c 1 -w 1 127.0.0.1 > /dev/null && touch '" + Dir / "answered" + "'");
    EXPECT_TRUE(std::filesystem::exists(Dir / "answered"));
}

// Loopback never appears in the ARP table: the real ping runs, returns within
// its one second, and nothing is found.
TEST(StationMonitorSystemTest, LoopbackHasNoStationMac)
{
    CStationMonitor Monitor("");
    EXPECT_EQ(Monitor.GetStationMac(0x7F000001), "");
}

} // namespace
