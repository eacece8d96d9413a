/*
 * Checks that CFakeShellRunner keeps every command passed to Run in order, while OnRun sees only
 * the commands run after it was set.
 */
#include "fakes/CFakeShellRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(FakeShellRunnerTest, RecordsCommandsInOrderAndPlaysEachOnce)
{
    CFakeShellRunner Shell;
    Shell.Run("first");

    std::vector<std::string> Played;
    Shell.OnRun = [&Played](const std::string& Command) { Played.push_back(Command); };
    Shell.Run("second");
    Shell.Run("third");

    EXPECT_EQ(Shell.Commands, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(Played, (std::vector<std::string>{"second", "third"}));
}

} // namespace
