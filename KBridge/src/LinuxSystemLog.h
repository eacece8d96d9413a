#ifndef KBRIDGE_LINUXSYSTEMLOG_H
#define KBRIDGE_LINUXSYSTEMLOG_H

#include "ISystemLog.h"

// Writes to the system log through syslog. The log is opened once per
// process with Open; lines written before that go out with syslog's defaults.
class CLinuxSystemLog : public ISystemLog
{
public:
    // openlog with Ident (which must stay valid for the life of the process),
    // LOG_CONS | LOG_NDELAY and LOG_USER.
    static void Open(const char* Ident);

    void Write(Priority_t Priority, const std::string& Line) override;
};

#endif
