/*
 * Formats into a 512-byte stack buffer, which vsnprintf always ends with a null, and hands the
 * text to Write.
 */
#include "ISystemLog.h"

#include <cstdarg>
#include <cstdio>

void ISystemLog::Log(Priority_t Priority, const char* Format, ...)
{
    char Line[512];
    va_list Arguments;
    va_start(Arguments, Format);
    std::vsnprintf(Line, sizeof(Line), Format, Arguments);
    va_end(Arguments);
    Write(Priority, Line);
}
