/*
 * Tests RunBridgeStartup, which parses arguments into a record, does its system work through a
 * CFakeDaemonHost, and finally passes the options and both interfaces' details to a runner
 * callback. The host records every call and log line in order, so tests can compare whole call
 * sequences. Printed text goes to a string stream. The fixture gives the default interfaces fixed
 * addresses. The runner lambda saves what it is handed and returns a chosen value, which becomes
 * the exit status.
 */
#include "BridgeStartup.h"

#include "fakes/CFakeDaemonHost.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace
{

class BridgeStartupTest : public ::testing::Test
{
protected:
    // Both default interfaces exist before each test, so a start-up with no interface options
    // finds them on the first query.
    BridgeStartupTest()
    {
        m_Host.AddInterface("eth1", 0xC0000201);  // 192.0.2.1
        m_Host.AddInterface("wlan0", 0xC6336401); // 198.51.100.1
    }

    // Runs the start-up with Args after the program name; the runner records
    // what it was given and returns RunResult.
    int Start(std::vector<const char*> Args, int RunResult = 7)
    {
        // RunBridgeStartup takes argc and argv, so the program name goes first as argv[0].
        Args.insert(Args.begin(), "KBridge");
        BridgeOptions_t Record;
        return RunBridgeStartup(
            static_cast<int>(Args.size()), Args.data(), Record, m_Host, m_Out,
            [this, RunResult](const BridgeOptions_t& Options, const IFDetails_t& Wired, const IFDetails_t& Wireless)
            {
                m_bRan = true;
                m_RunOptions = Options;
                m_Wired = Wired;
                m_Wireless = Wireless;
                // Adding "Run" to the host's call list shows where the runner falls relative to
                // the host calls.
                m_Host.Calls.push_back("Run");
                return RunResult;
            });
    }

    CFakeDaemonHost m_Host;
    std::ostringstream m_Out;
    bool m_bRan = false;
    BridgeOptions_t m_RunOptions;
    IFDetails_t m_Wired;
    IFDetails_t m_Wireless;
};

} // namespace

TEST_F(BridgeStartupTest, NoArgumentsDetachLogAndRunOnDefaultInterfaces)
{
    // The default run detaches, opens the log and reads the pid. It then queries and logs the
    // wired address, then the wireless one, and logs the empty station file before the runner.
    EXPECT_EQ(7, Start({}));
    EXPECT_EQ((std::vector<std::string>{"Detach", "OpenLog", "GetPid", "GetInterfaceAddress(eth1)",
                                        "Log: if eth1 has address 192.0.2.1", "GetInterfaceAddress(wlan0)",
                                        "Log: if wlan0 has address 198.51.100.1", "Log: Signal Strength Script: \"\"",
                                        "Run"}),
              m_Host.Calls);
    EXPECT_EQ("", m_Out.str());
    EXPECT_EQ(0xC0000201u, m_Wired.Address);
    // AddInterface is given only an address, so this netmask comes from the host's own answer.
    EXPECT_EQ(0xFFFFFF00u, m_Wired.Netmask);
    EXPECT_EQ(0xC6336401u, m_Wireless.Address);
    EXPECT_EQ(0, m_RunOptions.NotifyPort);
    EXPECT_EQ("", m_RunOptions.StationFile);
    // The record's PID holds what GetPid returned, which this host reports as 4321.
    EXPECT_EQ(4321, m_RunOptions.PID);
}

TEST_F(BridgeStartupTest, HelpPrintsUsageBeforeAnythingElse)
{
    for (const char* Word : {"-h", "--help"})
    {
        SCOPED_TRACE(Word);
        testing::internal::CaptureStdout();
        // Even with -n before it, help prints the usage and returns 0 before the host is touched
        // or anything is written to the output stream.
        EXPECT_EQ(0, Start({"-n", Word}));
        const std::string Usage = testing::internal::GetCapturedStdout();
        EXPECT_EQ(0u, Usage.find("KBridge Usage:\n"));
        EXPECT_TRUE(m_Host.Calls.empty());
        EXPECT_FALSE(m_bRan);
        EXPECT_EQ("", m_Out.str());
    }
}

TEST_F(BridgeStartupTest, SettingsAndAddressesPrintedWhenVerboseInForeground)
{
    // In the foreground with verbosity, the settings are printed first, then each interface's
    // address once it is found.
    Start({"-n", "-v", "-v", "-e", "eth1", "--KelvaraNotifyPort", "5190"});
    EXPECT_EQ("wless IF: wlan0\n"
              "wired IF: eth1\n"
              " verbose: 2\n"
              "  Daemon? No\n"
              "PID file: \n"
              "  KNPort: 5190\n"
              "Eth Addr: 192.0.2.1\n"
              "wless Addr: 198.51.100.1\n",
              m_Out.str());
    EXPECT_EQ(2, m_RunOptions.Verbose);
    EXPECT_EQ(5190, m_RunOptions.NotifyPort);
    // Without a detach, opening the log is the first host call.
    EXPECT_EQ(std::vector<std::string>({"OpenLog", "GetPid"}),
              std::vector<std::string>(m_Host.Calls.begin(), m_Host.Calls.begin() + 2));
}

TEST_F(BridgeStartupTest, VerboseDaemonPrintsSettingsThenFallsSilent)
{
    Start({"-v"});
    EXPECT_EQ("wless IF: wlan0\n"
              "wired IF: eth1\n"
              " verbose: 1\n"
              "  Daemon? Yes\n"
              "PID file: \n"
              "  KNPort: 0\n",
              m_Out.str());
    // A detaching run prints the settings, then hands the runner Verbose cleared to 0; no
    // addresses are printed.
    EXPECT_EQ(0, m_RunOptions.Verbose);
    EXPECT_EQ("Detach", m_Host.Calls.front());
}

TEST_F(BridgeStartupTest, DisplayOptionPrintsSettingsWithoutVerbosity)
{
    Start({"-d", "-n"});
    // -d prints the settings at verbosity 0. Addresses need verbosity, so none appear.
    EXPECT_NE(std::string::npos, m_Out.str().find(" verbose: 0\n  Daemon? No\n"));
    EXPECT_EQ(std::string::npos, m_Out.str().find("Eth Addr"));
}

TEST_F(BridgeStartupTest, WiredInterfaceIsWaitedForFirst)
{
    // AttemptsBeforeUp is the number of failed queries before an address comes back, each followed
    // by Sleep(1). Here eth1 gets two retries and wlan0 one, and wlan0 is not queried until eth1
    // is up.
    m_Host.AttemptsBeforeUp["eth1"] = 2;
    m_Host.AttemptsBeforeUp["wlan0"] = 1;
    Start({"-n"});
    EXPECT_EQ((std::vector<std::string>{"OpenLog", "GetPid", "GetInterfaceAddress(eth1)", "Sleep(1)",
                                        "GetInterfaceAddress(eth1)", "Sleep(1)", "GetInterfaceAddress(eth1)",
                                        "Log: if eth1 has address 192.0.2.1", "GetInterfaceAddress(wlan0)", "Sleep(1)",
                                        "GetInterfaceAddress(wlan0)", "Log: if wlan0 has address 198.51.100.1",
                                        "Log: Signal Strength Script: \"\"", "Run"}),
              m_Host.Calls);
}

TEST_F(BridgeStartupTest, InterfacesAndStationFileComeFromTheCommandLine)
{
    m_Host.AddInterface("en2", 0xC0000263);
    m_Host.AddInterface("wl1", 0xC6336463);
    // Interfaces named on the command line replace the defaults, so they must be added to the host
    // first.
    Start({"-n", "-e", "en2", "-w", "wl1", "-s", "/tmp/stations"});
    EXPECT_EQ(0xC0000263u, m_Wired.Address);
    EXPECT_EQ(0xC6336463u, m_Wireless.Address);
    EXPECT_EQ("/tmp/stations", m_RunOptions.StationFile);
    // 0xC0000263 ends in 0x63 = 99, hence the logged 192.0.2.99.
    EXPECT_EQ(1u, m_Host.LogLines.Count("if en2 has address 192.0.2.99"));
    EXPECT_EQ(1u, m_Host.LogLines.Count("Signal Strength Script: \"/tmp/stations\""));
}

TEST_F(BridgeStartupTest, PidFileOutcomeIsLoggedTruthfully)
{
    Start({"-n", "-p", "/run/KBridge.pid"});
    // With -p, the pid file is written straight after GetPid, and the outcome is logged next,
    // before any interface query.
    EXPECT_EQ("WritePidFile(/run/KBridge.pid, 4321)", m_Host.Calls[2]);
    EXPECT_EQ("Log: PID 4321 Logged to file /run/KBridge.pid", m_Host.Calls[3]);

    m_Host.Calls.clear();
    m_Host.LogLines.Lines.clear();
    // With the write failing, the log says so at error priority and never claims success.
    m_Host.bPidFileWritable = false;
    Start({"-n", "-p", "/run/KBridge.pid"});
    EXPECT_EQ("Log: PID 4321 could not be written to file /run/KBridge.pid", m_Host.Calls[3]);
    EXPECT_EQ(0u, m_Host.LogLines.Count("Logged to file"));
    for (const CFakeSystemLog::Line_t& Line : m_Host.LogLines.Lines)
    {
        if (Line.Text.find("could not be written") != std::string::npos)
        {
            EXPECT_EQ(ISystemLog::e_Log_Error, Line.Priority);
        }
    }
}

TEST_F(BridgeStartupTest, NoPidFileWithoutTheOption)
{
    // Without -p no file is written, and no call or log line mentions the PID.
    Start({"-n"});
    for (const std::string& Call : m_Host.Calls)
    {
        EXPECT_EQ(std::string::npos, Call.find("WritePidFile"));
        EXPECT_EQ(std::string::npos, Call.find("PID"));
    }
}

TEST_F(BridgeStartupTest, RunnerResultIsTheExitStatus)
{
    // The runner's return value passes straight out as the exit status.
    EXPECT_EQ(1, Start({"-n"}, 1));
}
