/*
 * Forwards each host service to a free function or to the LinuxProcess helpers, and owns the
 * syslog writer that Log returns, so its line limit applies to every line.
 */
#include "LinuxDaemonHost.h"

#include "GetInterfaceAddress.h"
#include "LinuxProcess.h"
#include "PidFile.h"

CLinuxDaemonHost::CLinuxDaemonHost(const char* Ident, size_t LogLineLimit) : m_Ident(Ident), m_Log(LogLineLimit)
{
}

void CLinuxDaemonHost::Detach()
{
    LinuxProcess::Detach();
}

void CLinuxDaemonHost::OpenLog()
{
    CLinuxSystemLog::Open(m_Ident);
}

ISystemLog& CLinuxDaemonHost::Log()
{
    return m_Log;
}

int CLinuxDaemonHost::GetPid()
{
    return LinuxProcess::ProcessId();
}

bool CLinuxDaemonHost::WritePidFile(const std::string& Path, int Pid)
{
    // The leading :: reaches the free function rather than this member of the same name.
    return ::WritePidFile(Path, Pid);
}

bool CLinuxDaemonHost::GetInterfaceAddress(const std::string& Name, IFDetails_t& Details)
{
    return ::GetInterfaceAddress(Name, Details);
}

void CLinuxDaemonHost::Sleep(unsigned Seconds)
{
    LinuxProcess::SleepSeconds(Seconds);
}
