/*
 * Checks that CFakeSysLog formats printf-style arguments and records exactly one line per call,
 * with the priority it was given.
 */
#include "fakes/FakeSysLog.h"

#include <gtest/gtest.h>

#include <string>

TEST(SysLogTest, LogFormatsOneLineAtItsPriority)
{
    CFakeSysLog Log;
    Log.Log(ISysLog::e_Log_Notice, "Reconfiguring System to %s with key %s", "Net", "0123abcd");
    // %08x prints lower-case digits, so 0xCBC00000 must appear as "cbc00000".
    Log.Log(ISysLog::e_Log_Debug, "Node ID is 0x%08x", 0xCBC00000u);
    // A 1000-character message must be kept whole, and an empty result must still be recorded as a
    // line.
    const std::string Long(1000, 'x');
    Log.Log(ISysLog::e_Log_Info, "%s", Long.c_str());
    Log.Log(ISysLog::e_Log_Info, "%s", "");

    ASSERT_EQ(4u, Log.Lines.size());
    EXPECT_EQ(ISysLog::e_Log_Notice, Log.Lines[0].Priority);
    EXPECT_EQ("Reconfiguring System to Net with key 0123abcd", Log.Lines[0].Text);
    EXPECT_EQ(ISysLog::e_Log_Debug, Log.Lines[1].Priority);
    EXPECT_EQ("Node ID is 0xcbc00000", Log.Lines[1].Text);
    EXPECT_EQ(Long, Log.Lines[2].Text);
    EXPECT_EQ("", Log.Lines[3].Text);
}
