#ifndef TESTS_FAKES_CFAKEDAEMONHOST_H
#define TESTS_FAKES_CFAKEDAEMONHOST_H

#include "CFakeSystemLog.h"
#include "IDaemonHost.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Start-up services in memory. Every call, and every log line (as "Log: ..."),
// is recorded in order in Calls. An interface answers only once it has been
// asked for AttemptsBeforeUp[name] times without success; unknown interfaces
// never answer.
class CFakeDaemonHost : public IDaemonHost
{
public:
    CFakeDaemonHost()
    {
        LogLines.OnWrite = [this](const std::string& Line) { Calls.push_back("Log: " + Line); };
    }

    void Detach() override { Calls.push_back("Detach"); }
    void OpenLog() override { Calls.push_back("OpenLog"); }
    ISystemLog& Log() override { return LogLines; }
    int GetPid() override
    {
        Calls.push_back("GetPid");
        return Pid;
    }
    bool WritePidFile(const std::string& Path, int WrittenPid) override
    {
        Calls.push_back("WritePidFile(" + Path + ", " + std::to_string(WrittenPid) + ")");
        return bPidFileWritable;
    }
    bool GetInterfaceAddress(const std::string& Name, IFDetails_t& Details) override
    {
        Calls.push_back("GetInterfaceAddress(" + Name + ")");
        const auto Interface = Interfaces.find(Name);
        if (Interface == Interfaces.end())
            return false;
        if (AttemptsBeforeUp[Name] > 0)
        {
            --AttemptsBeforeUp[Name];
            return false;
        }
        Details = Interface->second;
        return true;
    }
    void Sleep(unsigned Seconds) override { Calls.push_back("Sleep(" + std::to_string(Seconds) + ")"); }

    // Gives interface Name the address Address with a /24 netmask.
    void AddInterface(const std::string& Name, uint32_t Address)
    {
        IFDetails_t& Details = Interfaces[Name];
        Details.Address = Address;
        Details.Netmask = 0xFFFFFF00;
    }

    std::vector<std::string> Calls;
    CFakeSystemLog LogLines;
    int Pid = 4321;
    bool bPidFileWritable = true;
    std::map<std::string, IFDetails_t> Interfaces;
    std::map<std::string, int> AttemptsBeforeUp;
};

#endif
