#ifndef T6MANAGER_LINUXSYSLOG_H
#define T6MANAGER_LINUXSYSLOG_H

#include "ISysLog.h"

// The system log through syslog(3), with whatever ident and facility main
// gave openlog.
class CLinuxSysLog : public ISysLog
{
public:
    void LogLine(Priority_T Priority, const std::string& Text) override;
};

#endif
