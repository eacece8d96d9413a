#ifndef COMMON_PLATFORM_LINUXPROCESS_H
#define COMMON_PLATFORM_LINUXPROCESS_H

// What a daemon's start-up asks of the operating system for its own process.
namespace LinuxProcess
{

// Leaves the terminal: the process forks into the background, changes to the
// root directory and sends standard input, output and error to the null
// device. The caller goes on in the background process; the result is not
// checked, as a daemon that cannot detach is still of use in the foreground.
void Detach();

int ProcessId();

// Waits Seconds seconds; an interrupting signal does not cut the wait short.
void SleepSeconds(unsigned Seconds);

} // namespace LinuxProcess

#endif
