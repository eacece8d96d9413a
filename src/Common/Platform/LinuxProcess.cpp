#include "LinuxProcess.h"

#include <unistd.h>

namespace LinuxProcess
{

void Detach()
{
    const int Ignored = ::daemon(0, 0);
    static_cast<void>(Ignored);
}

int ProcessId()
{
    return static_cast<int>(::getpid());
}

void SleepSeconds(unsigned Seconds)
{
    // A signal may end sleep() early; the waits are for the system to settle
    // or an interface to come up, so they are completed.
    unsigned Left = Seconds;
    while (Left > 0)
        Left = ::sleep(Left);
}

} // namespace LinuxProcess
