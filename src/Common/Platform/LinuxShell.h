#ifndef COMMON_PLATFORM_LINUXSHELL_H
#define COMMON_PLATFORM_LINUXSHELL_H

#include "IShell.h"

#include <string>

// Runs Command with "/bin/sh -c" through a pipe (popen) and returns what it
// wrote to its standard output, once it has ended. Its standard error and exit
// status are not looked at. When no pipe can be opened (no process or file
// slot left), the failure is logged to the system log and the output is
// empty; nothing is thrown.
std::string RunCommand(const std::string& Command);

// The shell on Linux: RunCommand above, and LinuxProcess::SleepSeconds.
class CLinuxShell : public IShell
{
public:
    std::string RunCommand(const std::string& Command) override;
    void Sleep(unsigned Seconds) override;
};

#endif
