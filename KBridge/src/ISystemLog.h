#ifndef KBRIDGE_ISYSTEMLOG_H
#define KBRIDGE_ISYSTEMLOG_H

#include <string>

// Where the bridge's log lines go: the system log on the module, a recording
// fake in tests. The priorities are the system log's own, named here so that
// portable code needs no system header.
class ISystemLog
{
public:
    enum Priority_t
    {
        e_Log_Err,
        e_Log_Notice,
        e_Log_Info,
        e_Log_Debug,
    };

    virtual ~ISystemLog() = default;

    // Writes one finished line.
    virtual void Write(Priority_t Priority, const std::string& Line) = 0;

    // Formats a printf-style line and writes it. A line longer than 511
    // characters is cut there.
    void Log(Priority_t Priority, const char* Format, ...) __attribute__((format(printf, 3, 4)));
};

#endif
