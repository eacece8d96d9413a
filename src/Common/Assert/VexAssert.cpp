/*
 * Reports a failed VEX_ASSERT on standard error, flushes all output streams, then aborts.
 */
#include "VexAssert.h"

#include <cstdio>
#include <cstdlib>

void VexAssertFailed(const char* Text, const char* Source, int Line)
{
    std::fprintf(stderr, "%s:%d: Assertion `%s' failed.\n", Source, Line, Text);
    std::fflush(nullptr);
    std::abort();
}
