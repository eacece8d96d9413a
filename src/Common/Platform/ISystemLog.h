#ifndef COMMON_PLATFORM_ISYSTEMLOG_H
#define COMMON_PLATFORM_ISYSTEMLOG_H

#include <cstddef>
#include <string>

// Where a daemon's log lines go: the system log on the module (each daemon
// opens it under its own ident), a recording fake in tests. The objects write
// their lines through one ISystemLog so that tests can read them. The
// priorities are the system log's own, named here so that portable code needs
// no system header.
class ISystemLog
{
public:
    enum Priority_t
    {
        e_Log_Debug,
        e_Log_Info,
        e_Log_Notice,
        e_Log_Warning,
        e_Log_Error
    };

    virtual ~ISystemLog() = default;

    // Writes one finished line at Priority, whole.
    virtual void Write(Priority_t Priority, const std::string& Line) = 0;

    // Formats like printf and writes the result as one line. When the log was
    // given a line limit, a longer line is cut to that many characters.
    void Log(Priority_t Priority, const char* Format, ...) __attribute__((format(printf, 3, 4)));

protected:
    // LineLimit: the longest line Log writes; 0 for no limit.
    explicit ISystemLog(size_t LineLimit = 0) : m_LineLimit(LineLimit) {}

private:
    size_t m_LineLimit;
};

#endif
