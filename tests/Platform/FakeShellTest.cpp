/*
 * Checks the shell test double: every command and every Sleep is appended to Events in call order,
 * and output comes from the OnCommand callback when one is set, else from the Outputs map, else is
 * empty.
 */
#include "fakes/CFakeShell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(FakeShellTest, RecordsCommandsInOrderAndPlaysEachOnce)
{
    CFakeShell Shell;
    Shell.RunCommand("first");

    std::vector<std::string> Played;
    // Set only after the first command, so Played must miss "first" while Events still holds all
    // three.
    Shell.OnCommand = [&Played](const std::string& Command)
    {
        Played.push_back(Command);
        return std::string();
    };
    Shell.RunCommand("second");
    Shell.RunCommand("third");

    EXPECT_EQ(Shell.Events, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(Played, (std::vector<std::string>{"second", "third"}));
}

TEST(FakeShellTest, OutputComesFromOnCommandElseOutputsElseEmptyAndWaitsAreRecorded)
{
    CFakeShell Shell;
    Shell.Outputs["uci get x"] = "value\n";
    EXPECT_EQ("value\n", Shell.RunCommand("uci get x"));
    EXPECT_EQ("", Shell.RunCommand("uci get y"));
    // A wait is logged among the commands as the text "sleep 3".
    Shell.Sleep(3);

    Shell.OnCommand = [](const std::string& Command) { return "played " + Command; };
    EXPECT_EQ("played uci get x", Shell.RunCommand("uci get x"));

    EXPECT_EQ(Shell.Events, (std::vector<std::string>{"uci get x", "uci get y", "sleep 3", "uci get x"}));
}

} // namespace
