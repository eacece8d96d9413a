#ifndef T6MANAGER_LINUXPROCESS_H
#define T6MANAGER_LINUXPROCESS_H

#include <string>

// What the daemon's start-up asks of the operating system for its own process.
namespace LinuxProcess
{

// Leaves the terminal: the process forks into the background, changes to the
// root directory and sends standard input, output and error to the null
// device. The caller goes on in the background process; the result is not
// checked, as a daemon that cannot detach is still of use in the foreground.
void Detach();

// Opens the system log under Ident (borrowed: it must outlive the process),
// facility user, with console fallback and the connection made at once.
void OpenSystemLog(const char* Ident);

int ProcessId();

// Waits Seconds seconds; an interrupting signal does not cut the wait short.
void SleepSeconds(unsigned Seconds);

} // namespace LinuxProcess

#endif
