/*
 * Formats a printf-style message into an exactly sized std::string for LogLine.
 */
#include "ISysLog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

void ISysLog::Log(Priority_T Priority, const char* Format, ...)
{
    va_list Arguments;
    va_start(Arguments, Format);
    va_list Again;
    // The sizing call consumes Arguments, so the second call needs its own copy.
    va_copy(Again, Arguments);
    const int Length = std::vsnprintf(nullptr, 0, Format, Arguments);
    va_end(Arguments);
    std::string Text;
    // A zero or negative length logs an empty line.
    if (Length > 0)
    {
        std::vector<char> Buffer(static_cast<size_t>(Length) + 1);
        std::vsnprintf(Buffer.data(), Buffer.size(), Format, Again);
        Text.assign(Buffer.data(), static_cast<size_t>(Length));
    }
    va_end(Again);
    LogLine(Priority, Text);
}
