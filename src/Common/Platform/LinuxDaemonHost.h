#ifndef COMMON_PLATFORM_LINUXDAEMONHOST_H
#define COMMON_PLATFORM_LINUXDAEMONHOST_H

#include "IDaemonHost.h"
#include "LinuxSystemLog.h"

#include <cstddef>

// A daemon's start-up services on Linux: daemon, syslog, getpid, a PID file,
// getifaddrs and sleep.
class CLinuxDaemonHost : public IDaemonHost
{
public:
    // Ident: the daemon's name in the system log; it must stay valid for the
    // life of the process. LogLineLimit as for ISystemLog: 0 for no limit.
    CLinuxDaemonHost(const char* Ident, size_t LogLineLimit);

    void Detach() override;
    void OpenLog() override;
    ISystemLog& Log() override;
    int GetPid() override;
    bool WritePidFile(const std::string& Path, int Pid) override;
    bool GetInterfaceAddress(const std::string& Name, IFDetails_t& Details) override;
    void Sleep(unsigned Seconds) override;

private:
    const char* m_Ident;
    CLinuxSystemLog m_Log;
};

#endif
