/*
 * Formats a printf-style line in two passes, measuring and then filling, cuts it to the line limit
 * and hands it to the derived Write.
 */
#include "ISystemLog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

void ISystemLog::Log(Priority_t Priority, const char* Format, ...)
{
    va_list Arguments;
    va_start(Arguments, Format);
    va_list Again;
    // The first vsnprintf uses up Arguments, so the second pass needs this copy.
    va_copy(Again, Arguments);
    const int Length = std::vsnprintf(nullptr, 0, Format, Arguments);
    va_end(Arguments);
    std::string Line;
    if (Length > 0)
    {
        std::vector<char> Buffer(static_cast<size_t>(Length) + 1);
        std::vsnprintf(Buffer.data(), Buffer.size(), Format, Again);
        Line.assign(Buffer.data(), static_cast<size_t>(Length));
    }
    va_end(Again);
    if (m_LineLimit != 0 && Line.size() > m_LineLimit)
        Line.resize(m_LineLimit);
    Write(Priority, Line);
}
