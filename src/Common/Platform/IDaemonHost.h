#ifndef COMMON_PLATFORM_IDAEMONHOST_H
#define COMMON_PLATFORM_IDAEMONHOST_H

#include "ISystemLog.h"
#include "NetworkTypes.h"

#include <string>

// The operating-system services a daemon's start-up uses.
class IDaemonHost
{
public:
    virtual ~IDaemonHost() = default;

    // Leaves the terminal: the process continues in the background with "/"
    // as working directory and its standard streams on the null device.
    // Failures are not reported.
    virtual void Detach() = 0;

    // Opens the system log under the daemon's ident. Failures are not
    // reported.
    virtual void OpenLog() = 0;

    // Where log lines go; valid for the life of the host.
    virtual ISystemLog& Log() = 0;

    virtual int GetPid() = 0;

    // Replaces the file at Path with Pid in decimal, without a newline.
    // False if the file could not be written completely.
    virtual bool WritePidFile(const std::string& Path, int Pid) = 0;

    // Address and netmask of the first IPv4 address of interface Name; false
    // if it has none (yet) or the interfaces cannot be read.
    virtual bool GetInterfaceAddress(const std::string& Name, IFDetails_t& Details) = 0;

    virtual void Sleep(unsigned Seconds) = 0;
};

#endif
