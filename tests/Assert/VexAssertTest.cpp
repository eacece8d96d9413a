/*
 * Checks that a failed VEX_ASSERT ends the process, naming the source tag, line and expression,
 * and that a passing one returns.
 */
#include "VexAssert.h"

#include <gtest/gtest.h>

TEST(VexAssertTest, FailedCheckNamesTextAndSourceAndEnds)
{
    const char* pData = nullptr;
    EXPECT_DEATH(VEX_ASSERT(pData, "src/example"), "src/example:[0-9]+: Assertion `pData' failed");
}

TEST(VexAssertTest, PassingCheckDoesNothing)
{
    int Value = 1;
    VEX_ASSERT(Value == 1, "src/example");
    SUCCEED();
}
