/*
 * Maps the manager's log priorities onto syslog levels, passing each line as a "%s" argument so
 * that percent signs in it are printed, not read as a format.
 */
#include "LinuxSysLog.h"

#include <syslog.h>

void CLinuxSysLog::LogLine(Priority_T Priority, const std::string& Text)
{
    // A value outside the enum stays at LOG_INFO.
    int Level = LOG_INFO;
    switch (Priority)
    {
    case e_Log_Debug:
        Level = LOG_DEBUG;
        break;
    case e_Log_Info:
        Level = LOG_INFO;
        break;
    case e_Log_Notice:
        Level = LOG_NOTICE;
        break;
    case e_Log_Warning:
        Level = LOG_WARNING;
        break;
    case e_Log_Error:
        Level = LOG_ERR;
        break;
    }
    ::syslog(Level, "%s", Text.c_str());
}
