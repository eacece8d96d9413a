/*
 * Thin wrappers over the POSIX calls that the daemon's start-up needs for its own process.
 */
#include "LinuxProcess.h"

#include <syslog.h>
#include <unistd.h>

namespace LinuxProcess
{

void Detach()
{
    const int Ignored = ::daemon(0, 0);
    static_cast<void>(Ignored);
}

void OpenSystemLog(const char* Ident)
{
    ::openlog(Ident, LOG_CONS | LOG_NDELAY, LOG_USER);
}

int ProcessId()
{
    return static_cast<int>(::getpid());
}

void SleepSeconds(unsigned Seconds)
{
    unsigned Left = Seconds;
    // sleep returns the seconds still left when a signal cuts it short, so the loop waits them
    // out.
    while (Left > 0)
        Left = ::sleep(Left);
}

} // namespace LinuxProcess
