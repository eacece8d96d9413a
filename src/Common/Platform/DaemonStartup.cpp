#include "DaemonStartup.h"

#include "AddressText.h"

namespace DaemonStartup
{

void RecordPid(IDaemonHost& Host, const std::string& Path, int Pid)
{
    if (Path.empty())
    {
        return;
    }
    // The daemon is of use without its PID file, but whoever looks for the
    // file must not be told that it is there.
    if (Host.WritePidFile(Path, Pid))
    {
        Host.Log().Log(ISystemLog::e_Log_Info, "PID %i Logged to file %s", Pid, Path.c_str());
    }
    else
    {
        Host.Log().Log(ISystemLog::e_Log_Error, "PID %i could not be written to file %s", Pid, Path.c_str());
    }
}

IFDetails_t WaitForAddress(IDaemonHost& Host, std::ostream& Out, bool Verbose, const std::string& Interface,
                           const char* Label)
{
    IFDetails_t Details;
    while (!Host.GetInterfaceAddress(Interface, Details))
    {
        Host.Sleep(1);
    }
    const std::string Address = DottedAddress(Details.Address);
    if (Verbose)
    {
        Out << Label << Address << std::endl;
    }
    Host.Log().Log(ISystemLog::e_Log_Info, "if %s has address %s", Interface.c_str(), Address.c_str());
    return Details;
}

} // namespace DaemonStartup
