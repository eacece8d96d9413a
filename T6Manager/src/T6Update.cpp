// The software update: download, check and extraction, flashing, and the
// actions after the restart.
#include "T6Manager.h"

#include "IShell.h"
#include "ISystemLog.h"
#include "ShellQuote.h"
#include "T6ManagerConstants.h"
#include "UpdateMessages.h"
#include "VexAssert.h"

#include <cstdio>
#include <cstring>

using namespace T6Constants;

void CT6Manager::PerformUpdate(uint32_t /*PackageSize*/, const char* Url)
{
    VEX_ASSERT(Url, "src/T6Manager");
    const std::string Location(Url, ::strnlen(Url, SystemUpdateCmd_t::c_UrlSize));

    SendUpdateStatus(1);
    _Log()->Log(ISystemLog::e_Log_Info, "Downloading Update");

    // Quoted, the URL is one word that the shell passes on untouched; but
    // wget itself would still read a leading dash as one of its options.
    if (!Location.empty() && Location[0] == '-')
    {
        _Log()->Log(ISystemLog::e_Log_Info, "Update URL Rejected: %s", Location.c_str());
        _RejectUpdate("URL rejected");
        return;
    }
    const std::string Download = "wget -O /tmp/Update.vpkg " + ShellQuote(Location);
    _Log()->Log(ISystemLog::e_Log_Debug, "Download CMD: %s", Download.c_str());
    _Shell()->RunCommand(Download);

    SendUpdateStatus(2);
    _Log()->Log(ISystemLog::e_Log_Info, "Verifying and Extracting Update");
    const std::string Verdict = _Shell()->RunCommand("Pakunwrap -o /tmp/update.bin -s -c 12 /tmp/Update.vpkg");
    _Log()->Log(ISystemLog::e_Log_Debug, "%s", Verdict.c_str());

    if (Verdict.compare(0, 3, "200") != 0)
    {
        _RejectUpdate(Verdict);
        return;
    }
    SendUpdateStatus(3);
    _Log()->Log(ISystemLog::e_Log_Info, "Applying Update");
    _Shell()->RunCommand("touch /etc/T6Updating");
    _Shell()->Sleep(1);
    // Flashes the image and restarts the system; returns only if it failed.
    _Shell()->RunCommand("sysupgrade /tmp/update.bin");
}

void CT6Manager::_RejectUpdate(const std::string& Reason)
{
    SendUpdateStatus(5);
    _Log()->Log(ISystemLog::e_Log_Info, "Update Rejected: %s", Reason.c_str());
    _Shell()->RunCommand("rm -f /tmp/Update.vpkg");
    _Shell()->RunCommand("rm -f /tmp/update.bin");
    SendUpdateStatus(5);
}

void CT6Manager::RunPostUpdateActions()
{
    const std::string Marker = m_FileRoot + c_UpdateMarker;
    std::FILE* pMarker = std::fopen(Marker.c_str(), "r");
    if (pMarker == nullptr)
        return;
    std::fclose(pMarker);

    SendUpdateStatus(4);
    _Log()->Log(ISystemLog::e_Log_Info, "Running Post-Update Actions...");
    _Shell()->RunCommand("T6PostUpdate");
    _Log()->Log(ISystemLog::e_Log_Info, "Post-Update Actions Complete.");
}
