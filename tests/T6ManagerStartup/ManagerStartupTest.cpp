/*
 * Drives RunManagerStartup with a CFakeDaemonHost and three step callbacks. The tests check the
 * order of host calls, the text written to the output stream, and which Options_t record each step
 * receives. Each step lambda appends its name to the host's Calls, so steps and host services
 * interleave in one ordered record. Configure keeps the record's address and the verbosity it saw.
 * Run keeps its record and the wired details and returns m_RunResult, which becomes the start-up's
 * result. Looping tests reset m_Options, and Calls where needed, before each case.
 */
#include "ManagerStartup.h"

#include "fakes/CFakeDaemonHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{

class ManagerStartupTest : public ::testing::Test
{
protected:
    ManagerStartupTest()
    {
        // wlan0 is registered but never expected in Calls, so the tests show that only the wired
        // interface is looked up.
        m_Host.AddInterface("eth1", 0xC0000201);  // 192.0.2.1
        m_Host.AddInterface("wlan0", 0xC6336401); // 198.51.100.1
        m_Steps.Configure = [this](Options_t& Options)
        {
            m_Host.Calls.push_back("Configure");
            m_pConfigured = &Options;
            // Verbose is captured at Configure time so it can be compared with the record's value
            // after start-up.
            m_ConfiguredVerbose = Options.Verbose;
        };
        m_Steps.CheckConfiguration = [this]
        {
            m_Host.Calls.push_back("CheckConfiguration");
            // Under --CheckCfg this value is expected back as the start-up's exit status.
            return m_CheckResult;
        };
        m_Steps.Run = [this](Options_t& Options, const IFDetails_t& Wired)
        {
            m_Host.Calls.push_back("Run");
            m_pRun = &Options;
            m_Wired = Wired;
            return m_RunResult;
        };
    }

    // Runs the start-up with Args after the program name on m_Options.
    int Start(std::vector<const char*> Args)
    {
        Args.insert(Args.begin(), "T6Manager");
        return RunManagerStartup(static_cast<int>(Args.size()), Args.data(), m_Options, m_Host, m_Out, m_Steps);
    }

    // Counts newline characters only, so a trailing line without '\n' is not counted.
    size_t OutLines() const
    {
        const std::string Text = m_Out.str();
        return static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n'));
    }

    CFakeDaemonHost m_Host;
    std::ostringstream m_Out;
    ManagerSteps_t m_Steps;
    Options_t m_Options;
    int m_CheckResult = 0;
    // A value other than 0 lets a test tell that the start-up returned Run's result.
    int m_RunResult = 7;
    const Options_t* m_pConfigured = nullptr;
    int m_ConfiguredVerbose = -1;
    const Options_t* m_pRun = nullptr;
    IFDetails_t m_Wired;
};

} // namespace

TEST_F(ManagerStartupTest, NoArgumentsConfigureBeforePidAndRunOnTheWiredInterfaceOnly)
{
    // With no arguments, Detach comes before OpenLog, and Configure runs before GetPid. No
    // WritePidFile appears because the PID file defaults to empty, and the fake's PID 4321 ends up
    // in m_Options.PID.
    EXPECT_EQ(7, Start({}));
    EXPECT_EQ((std::vector<std::string>{"Detach", "OpenLog", "Configure", "GetPid", "GetInterfaceAddress(eth1)",
                                        "Log: if eth1 has address 192.0.2.1", "Run"}),
              m_Host.Calls);
    EXPECT_EQ("", m_Out.str());
    EXPECT_EQ(0xC0000201u, m_Wired.Address);
    // The fake's AddInterface always gives a /24 netmask.
    EXPECT_EQ(0xFFFFFF00u, m_Wired.Netmask);
    EXPECT_EQ(4321, m_Options.PID);
    EXPECT_EQ("/etc/init.d/Skerrylink", m_Options.RBInit);
}

TEST_F(ManagerStartupTest, ConfigurationAndManagerBorrowTheCallersRecord)
{
    Start({"-n"});
    // Addresses are compared, so both steps must get the caller's own m_Options rather than a
    // copy.
    EXPECT_EQ(&m_Options, m_pConfigured);
    EXPECT_EQ(&m_Options, m_pRun);
}

TEST_F(ManagerStartupTest, HelpPrintsUsageBeforeAnythingElse)
{
    for (const char* Word : {"-h", "--help"})
    {
        SCOPED_TRACE(Word);
        m_Options = Options_t();
        testing::internal::CaptureStdout();
        // Help given after -n and --CheckCfg still wins. The start-up returns 0 and prints usage,
        // with no host call and no Configure.
        EXPECT_EQ(0, Start({"-n", "--CheckCfg", Word}));
        const std::string Usage = testing::internal::GetCapturedStdout();
        // find returning 0 means the usage header begins the captured text.
        EXPECT_EQ(0u, Usage.find("T6Manager Usage:\n"));
        EXPECT_NE(std::string::npos, Usage.find("Check Cfg Settings and exit"));
        EXPECT_TRUE(m_Host.Calls.empty());
        EXPECT_EQ(nullptr, m_pConfigured);
        EXPECT_EQ("", m_Out.str());
    }
}

TEST_F(ManagerStartupTest, CheckCfgEndsWithTheCheckAndWritesNoPidFile)
{
    // Status 3 shows that the check's result is passed straight back rather than mapped to 0 or 1.
    for (int Status : {0, 3})
    {
        SCOPED_TRACE(Status);
        m_Host.Calls.clear();
        m_Options = Options_t();
        m_CheckResult = Status;
        EXPECT_EQ(Status, Start({"--CheckCfg", "-p", "/run/t6.pid"}));
        // The calls end at CheckConfiguration, so even with -p given there is no GetPid or
        // WritePidFile.
        EXPECT_EQ((std::vector<std::string>{"Detach", "OpenLog", "Configure", "CheckConfiguration"}), m_Host.Calls);
        EXPECT_EQ(nullptr, m_pRun);
    }
}

TEST_F(ManagerStartupTest, SettingsVerbosityAndAddressLineFollowTheOptions)
{
    // For {"-n", "-v", "-v"} the ten-line settings block plus the address line make 11 lines, and
    // Configure sees verbose 2. For {"-v"} without -n, the block shows verbose 1, yet Configure
    // and the record afterwards hold 0.
    const struct
    {
        std::vector<const char*> Args;
        size_t SettingsLines; // 0 or the ten-line block
        const char* VerboseLine;
        const char* DaemonLine;
        int RunVerbose; // also what the configuration saw
        bool AddressLine;
    } c_Cases[] = {
        {{"-n"}, 0, nullptr, nullptr, 0, false},
        {{}, 0, nullptr, nullptr, 0, false},
        {{"-n", "-v", "-v"}, 10, "          verbose: 2\n", "           Daemon? No\n", 2, true},
        {{"-v"}, 10, "          verbose: 1\n", "           Daemon? Yes\n", 0, false},
        {{"-d", "-n"}, 10, "          verbose: 0\n", "           Daemon? No\n", 0, false},
        {{"-d"}, 10, "          verbose: 0\n", "           Daemon? Yes\n", 0, false},
    };
    for (const auto& Case : c_Cases)
    {
        SCOPED_TRACE(testing::PrintToString(Case.Args));
        m_Out.str("");
        m_Options = Options_t();
        Start(Case.Args);
        const std::string Out = m_Out.str();
        // The expected line count is the settings block plus one line when the address line is
        // expected.
        EXPECT_EQ(Case.SettingsLines + (Case.AddressLine ? 1 : 0), OutLines()) << Out;
        if (Case.SettingsLines > 0)
        {
            EXPECT_EQ(0u, Out.find("         wired IF: eth1\n"));
            EXPECT_NE(std::string::npos, Out.find(Case.VerboseLine));
            EXPECT_NE(std::string::npos, Out.find(Case.DaemonLine));
        }
        const std::string AddressLine = "Eth Addr: 192.0.2.1\n";
        // The address line must end the output. Checking the size first keeps the unsigned offset
        // from wrapping when Out is shorter.
        EXPECT_EQ(Case.AddressLine,
                  Out.size() >= AddressLine.size() &&
                      Out.compare(Out.size() - AddressLine.size(), AddressLine.size(), AddressLine) == 0);
        EXPECT_EQ(Case.RunVerbose, m_ConfiguredVerbose);
        EXPECT_EQ(Case.RunVerbose, m_Options.Verbose);
    }
}

TEST_F(ManagerStartupTest, NamedWiredInterfaceIsAskedForEverySecondUntilItHasAnAddress)
{
    m_Host.AddInterface("en2", 0xC0000263);
    // en2 fails on its first two queries and answers on the third, with Sleep(1) after each
    // failure, giving three lookups and two sleeps.
    m_Host.AttemptsBeforeUp["en2"] = 2;
    Start({"-n", "-e", "en2"});
    EXPECT_EQ((std::vector<std::string>{"OpenLog", "Configure", "GetPid", "GetInterfaceAddress(en2)", "Sleep(1)",
                                        "GetInterfaceAddress(en2)", "Sleep(1)", "GetInterfaceAddress(en2)",
                                        "Log: if en2 has address 192.0.2.99", "Run"}),
              m_Host.Calls);
    EXPECT_EQ(0xC0000263u, m_Wired.Address);
}

TEST_F(ManagerStartupTest, PidFileOutcomeIsLoggedTruthfully)
{
    const struct
    {
        std::vector<const char*> Args;
        bool Writable;
        std::vector<std::string> CallsAfterPid;
        ISystemLog::Priority_t Priority;
    } c_Cases[] = {
        {{"-n", "-p", "/run/t6.pid"},
         true,
         {"WritePidFile(/run/t6.pid, 4321)", "Log: PID 4321 Logged to file /run/t6.pid"},
         ISystemLog::e_Log_Info},
        {{"-n", "--pid", "/run/t6.pid"},
         false,
         {"WritePidFile(/run/t6.pid, 4321)", "Log: PID 4321 could not be written to file /run/t6.pid"},
         ISystemLog::e_Log_Error},
        {{"-n"}, true, {}, ISystemLog::e_Log_Info},
    };
    for (const auto& Case : c_Cases)
    {
        SCOPED_TRACE(testing::PrintToString(Case.Args));
        m_Host.Calls.clear();
        m_Host.LogLines.Lines.clear();
        m_Host.bPidFileWritable = Case.Writable;
        m_Options = Options_t();
        Start(Case.Args);
        std::vector<std::string> Expected = {"OpenLog", "Configure", "GetPid"};
        Expected.insert(Expected.end(), Case.CallsAfterPid.begin(), Case.CallsAfterPid.end());
        Expected.push_back("GetInterfaceAddress(eth1)");
        // ASSERT_LE stops the case before a vector is built from past the end of Calls.
        ASSERT_LE(Expected.size(), m_Host.Calls.size());
        EXPECT_EQ(Expected, std::vector<std::string>(m_Host.Calls.begin(), m_Host.Calls.begin() + Expected.size()));
        if (!Case.CallsAfterPid.empty())
        {
            // front() is the first logged line. In these cases that is the PID-file outcome, since
            // no earlier Log entry is expected.
            EXPECT_EQ(Case.Priority, m_Host.LogLines.Lines.front().Priority);
        }
    }
}
