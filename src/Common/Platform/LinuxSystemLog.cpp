/*
 * Opens syslog for the process and maps each portable priority onto its syslog level as lines are
 * written.
 */
#include "LinuxSystemLog.h"

#include <syslog.h>

void CLinuxSystemLog::Open(const char* Ident)
{
    ::openlog(Ident, LOG_CONS | LOG_NDELAY, LOG_USER);
}

void CLinuxSystemLog::Write(Priority_t Priority, const std::string& Line)
{
    // Left at LOG_INFO if a value outside the enumeration arrives.
    int Level = LOG_INFO;
    switch (Priority)
    {
    case e_Log_Debug: Level = LOG_DEBUG; break;
    case e_Log_Info: Level = LOG_INFO; break;
    case e_Log_Notice: Level = LOG_NOTICE; break;
    case e_Log_Warning: Level = LOG_WARNING; break;
    case e_Log_Error: Level = LOG_ERR; break;
    }
    ::syslog(Level, "%s", Line.c_str());
}
