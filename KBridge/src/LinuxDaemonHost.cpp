/*
 * Provides the bridge's start-up services through Linux calls: daemon, syslog, getpid, a PID file,
 * interface lookup and sleep.
 */
#include "LinuxDaemonHost.h"

#include "GetInterfaceAddress.h"

#include <cstdio>
#include <unistd.h>

void CLinuxDaemonHost::Detach()
{
    // A failure leaves the bridge in the foreground, which is all that can
    // be done about it.
    const int Ignored = daemon(0, 0);
    static_cast<void>(Ignored);
}

void CLinuxDaemonHost::OpenLog()
{
    CLinuxSystemLog::Open("KBridge");
}

ISystemLog& CLinuxDaemonHost::Log()
{
    return m_Log;
}

int CLinuxDaemonHost::GetPid()
{
    return static_cast<int>(getpid());
}

bool CLinuxDaemonHost::WritePidFile(const std::string& Path, int Pid)
{
    std::FILE* pFile = std::fopen(Path.c_str(), "w");
    if (pFile == nullptr)
    {
        return false;
    }
    // Both the write and the close are checked, since buffered output can first fail when the file
    // is closed.
    const bool bWritten = std::fprintf(pFile, "%d", Pid) > 0;
    const bool bClosed = std::fclose(pFile) == 0;
    return bWritten && bClosed;
}

bool CLinuxDaemonHost::GetInterfaceAddress(const std::string& Name, IFDetails_t& Details)
{
    // The leading :: calls the free function, not this method.
    return ::GetInterfaceAddress(Name, Details);
}

void CLinuxDaemonHost::Sleep(unsigned Seconds)
{
    sleep(Seconds);
}
