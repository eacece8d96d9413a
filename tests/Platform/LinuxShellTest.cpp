/*
 * Runs real shell command lines through CLinuxShell and the free RunCommand. The tests check that
 * only standard output comes back, and that words from either quoting function reach a command as
 * one inert argument. They also check that running out of descriptors yields empty output instead
 * of an exception, and that Sleep blocks for at least the seconds asked.
 */
#include "LinuxShell.h"
#include "ShellQuote.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

TEST(LinuxShellTest, ReturnsTheWholeStandardOutput)
{
    CLinuxShell Shell;
    const std::string Line(300, 'a');
    // Two lines of 300 'a' each, 602 bytes in all, must come back joined and unchanged.
    EXPECT_EQ(Line + "\n" + Line + "\n", Shell.RunCommand("for i in 1 2; do printf '%0300d\\n' 0 | tr 0 a; done"));
    EXPECT_EQ("", Shell.RunCommand("true"));
}

TEST(LinuxShellTest, LeavesOutStandardErrorAndExitStatus)
{
    CLinuxShell Shell;
    EXPECT_EQ("out\n", Shell.RunCommand("echo out; echo err >&2; exit 3"));
}

TEST(LinuxShellTest, QuotedWordsArriveWholeAndInert)
{
    CScratchDirectory Dir;
    const std::string Marker = Dir / "ran";
    // Each word holds something the shell would act on, such as a separator, substitution, a
    // newline, globs or redirection; any of them that ran would create Marker.
    const std::string Words[] = {
        "two words",       "x;touch " + Marker,     "$(touch " + Marker + ")",    "`touch " + Marker + "`",
        "it's \"quoted\"", "line\ntouch " + Marker, "$HOME * [0] ~ \\ & | > < #", "",
    };
    CLinuxShell Shell;
    for (const std::string& Word : Words)
    {
        SCOPED_TRACE(Word);
        // One argument each: printf prints it between brackets once.
        EXPECT_EQ("[" + Word + "]", Shell.RunCommand("printf '[%s]' " + ShellQuote(Word)));
        EXPECT_EQ("[" + Word + "]", Shell.RunCommand("printf '[%s]' " + ShellWord(Word)));
    }
    // Marker still missing proves neither quoting function let a word run.
    EXPECT_NE(0, ::access(Marker.c_str(), F_OK));
}

TEST(LinuxShellTest, NoPipeGivesEmptyOutputInsteadOfThrowing)
{
    // With no file slot left, no pipe can be opened.
    const int Next = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(Next, 0);
    ::close(Next);
    rlimit Saved;
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &Saved));
    rlimit Tight = Saved;
    // open returns the lowest free descriptor, so every slot below Next is taken; capping the soft
    // limit at Next leaves no room for the two descriptors a pipe needs.
    Tight.rlim_cur = static_cast<rlim_t>(Next);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &Tight));

    std::string Output = "unset";
    bool bThrew = false;
    try
    {
        Output = RunCommand("echo hello");
    }
    catch (...)
    {
        bThrew = true;
    }
    // Restored before any EXPECT, so a failing check cannot leave the process short of
    // descriptors.
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &Saved));

    EXPECT_FALSE(bThrew);
    EXPECT_EQ("", Output);
    // With the limit back, the same call succeeds, so the empty output came from the limit alone.
    EXPECT_EQ("hello\n", RunCommand("echo hello"));
}

TEST(LinuxShellTest, SleepWaitsAtLeastTheSecondsAsked)
{
    CLinuxShell Shell;
    const auto Start = std::chrono::steady_clock::now();
    Shell.Sleep(1);
    EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::seconds(1));
}

TEST(LinuxShellTest, CommandLineRunsThroughTheShellToItsEnd)
{
    CScratchDirectory Dir;
    CLinuxShell Shell;
    Shell.RunCommand("echo one > '" + Dir / "out" + "' && sleep 0.2 && echo two >> '" + Dir / "out" + "'");
    EXPECT_TRUE(std::filesystem::exists(Dir / "out"));
    // Eight bytes, "one\n" plus "two\n", only if the part after sleep 0.2 also ran.
    EXPECT_EQ(std::filesystem::file_size(Dir / "out"), 8u);
}

TEST(LinuxShellTest, FailingOrMissingCommandIsIgnored)
{
    CLinuxShell Shell;
    EXPECT_EQ("", Shell.RunCommand("exit 3"));
    EXPECT_EQ("", Shell.RunCommand("no-such-command-here 2> /dev/null"));
}

TEST(LinuxShellTest, PingWithTheBridgesOptionsAnswersOnLoopback)
{
    CScratchDirectory Dir;
    CLinuxShell Shell;
    Shell.RunCommand("ping -c 1 -w 1 127.0.0.1 > /dev/null && touch '" + Dir / "answered" + "'");
    EXPECT_TRUE(std::filesystem::exists(Dir / "answered"));
}
