#include "LinuxShell.h"

#include "LinuxProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <syslog.h>

std::string RunCommand(const std::string& Command)
{
    FILE* pPipe = ::popen(Command.c_str(), "r");
    if (pPipe == nullptr)
    {
        // Callers already read an empty output as a failed command, so the
        // daemon carries on; the log keeps the reason.
        const int Error = errno;
        ::syslog(LOG_ERR, "Cannot run command \"%s\": %s", Command.c_str(), std::strerror(Error));
        return std::string();
    }
    std::string Output;
    char Piece[128];
    while (std::fgets(Piece, sizeof Piece, pPipe) != nullptr)
        Output += Piece;
    ::pclose(pPipe);
    return Output;
}

std::string CLinuxShell::RunCommand(const std::string& Command)
{
    return ::RunCommand(Command);
}

void CLinuxShell::Sleep(unsigned Seconds)
{
    LinuxProcess::SleepSeconds(Seconds);
}
