#ifndef KBRIDGE_LINUXDAEMONHOST_H
#define KBRIDGE_LINUXDAEMONHOST_H

#include "IDaemonHost.h"
#include "LinuxSystemLog.h"

// The bridge's start-up services on Linux: daemon, syslog with the ident
// "KBridge", getpid, a PID file, getifaddrs and sleep.
class CLinuxDaemonHost : public IDaemonHost
{
public:
    CLinuxDaemonHost();

    void Detach() override;
    void OpenLog() override;
    ISystemLog& Log() override;
    int GetPid() override;
    bool WritePidFile(const std::string& Path, int Pid) override;
    bool GetInterfaceAddress(const std::string& Name, IFDetails_t& Details) override;
    void Sleep(unsigned Seconds) override;

private:
    CLinuxSystemLog m_Log;
};

#endif
