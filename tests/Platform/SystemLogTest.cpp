/*
 * Uses the fake system log to check that Log formats its printf-style arguments into one recorded
 * line with the given priority. It also checks that a line limit truncates only lines longer than
 * the limit, while the default fake keeps even a 1000-character line whole.
 */
#include "fakes/CFakeSystemLog.h"

#include <gtest/gtest.h>

#include <string>

TEST(SystemLogTest, LogFormatsOneLineAtItsPriority)
{
    CFakeSystemLog Log;
    Log.Log(ISystemLog::e_Log_Notice, "Reconfiguring System to %s with key %s", "Net", "0123abcd");
    Log.Log(ISystemLog::e_Log_Debug, "Node ID is 0x%08x", 0xCBC00000u);
    const std::string Long(1000, 'x');
    Log.Log(ISystemLog::e_Log_Info, "%s", Long.c_str());
    Log.Log(ISystemLog::e_Log_Info, "%s", "");

    ASSERT_EQ(4u, Log.Lines.size());
    EXPECT_EQ(ISystemLog::e_Log_Notice, Log.Lines[0].Priority);
    EXPECT_EQ("Reconfiguring System to Net with key 0123abcd", Log.Lines[0].Text);
    EXPECT_EQ(ISystemLog::e_Log_Debug, Log.Lines[1].Priority);
    // %08x gives lowercase hex, zero-padded to eight digits.
    EXPECT_EQ("Node ID is 0xcbc00000", Log.Lines[1].Text);
    EXPECT_EQ(Long, Log.Lines[2].Text);
    EXPECT_EQ("", Log.Lines[3].Text);
}

TEST(SystemLogTest, LineLimitCutsOnlyLongerLines)
{
    // A limit of 0 means no cut, so 1000 characters stay 1000; with 511, a 512-character line
    // loses its last character and lines of 511 or fewer pass whole.
    const struct
    {
        size_t Limit;
        size_t Length;
        size_t Written;
    } Cases[] = {
        {0, 1000, 1000}, {511, 0, 0}, {511, 510, 510}, {511, 511, 511}, {511, 512, 511}, {511, 1000, 511},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.Limit) + " " + std::to_string(Case.Length));
        CFakeSystemLog Log(Case.Limit);
        const std::string Line(Case.Length, 'x');
        Log.Log(ISystemLog::e_Log_Error, "%s", Line.c_str());
        ASSERT_EQ(1u, Log.Lines.size());
        EXPECT_EQ(Line.substr(0, Case.Written), Log.Lines[0].Text);
        EXPECT_EQ(ISystemLog::e_Log_Error, Log.Lines[0].Priority);
    }
}
