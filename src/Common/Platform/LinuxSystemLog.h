#ifndef COMMON_PLATFORM_LINUXSYSTEMLOG_H
#define COMMON_PLATFORM_LINUXSYSTEMLOG_H

#include "ISystemLog.h"

#include <cstddef>

// Writes to the system log through syslog(3), with whatever ident and
// facility the process opened the log with. The log is opened once per
// process with Open; lines written before that go out with syslog's defaults.
class CLinuxSystemLog : public ISystemLog
{
public:
    // LineLimit as for ISystemLog: 0 writes every line whole.
    explicit CLinuxSystemLog(size_t LineLimit = 0) : ISystemLog(LineLimit) {}

    // openlog with Ident (which must stay valid for the life of the process),
    // LOG_CONS | LOG_NDELAY and LOG_USER.
    static void Open(const char* Ident);

    void Write(Priority_t Priority, const std::string& Line) override;
};

#endif
