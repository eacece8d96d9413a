#ifndef T6CTL_TOOL_H
#define T6CTL_TOOL_H

#include "CommandLine.h"
#include "Discovery.h"
#include "JsonLine.h"
#include "ModuleLink.h"
#include "ToolPlatform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace T6Ctl
{
// Carries out one checked command line against the module: every outcome is
// an exit status (c_Exit_...), what was asked for on standard output, and a
// one-line error on standard error that says what to do.
class CTool
{
public:
    // Platform is borrowed and must outlive the tool.
    explicit CTool(ToolPlatform_t& Platform);

    int Run(const Invocation_t& Invocation);

private:
    // The module the command goes to.
    struct Target_t
    {
        bool bNodeIdKnown = false;
        uint32_t NodeId = 0;
        IPEndpoint_t Control;
    };

    int Dispatch();
    int Fail(int Status, const std::string& Text);
    int OpenLink();
    int ResolveModule(bool bNeedNodeId);
    std::string ModuleName() const;
    // Asks on the terminal unless --yes; false (and the error printed) when
    // the user did not agree.
    bool Confirm(const std::string& Question);
    void Print(const CJsonLine& Json, const std::string& Human);
    uint64_t Deadline(uint64_t Extra = 0);
    // Listens to the announcements until the answer timeout. After each one
    // that discovery takes, Collect gathers the entries the command looks for
    // and tells whether there are any. A named entry ends the wait at once;
    // otherwise it ends ExtraMs after the first find, so that others can
    // announce themselves too.
    void ListenForAnnounced(bool bNamed, uint64_t ExtraMs, const std::function<bool()>& Collect);

    // Requests whose answer comes back; repeated every second until
    // answered or the deadline. Each returns c_Exit_Success or the status
    // to exit with, the error already printed.
    int RequestSerial(uint32_t Type, std::vector<uint8_t>& Serial, uint64_t ExtraWaitMs);
    int RequestStore(uint32_t ObjectId, uint32_t Index, std::vector<uint8_t>& Data, uint64_t ExtraWaitMs);
    int RequestMode(uint32_t& Mode, uint64_t ExtraWaitMs);
    int RequestMac(uint32_t Type, std::vector<uint8_t>& Mac);
    int Ask(const IKelvaraMessage& Request, const std::string& What, uint64_t ExtraWaitMs,
            const CModuleLink::Handler_t& Match);
    int SendCommand(const IKelvaraMessage& Command, const std::string& What);

    int Discover();
    int Status();
    int RadarWatch();
    int SerialGet();
    int SerialSet();
    int MacGet();
    int ModeGet();
    int ModeSet();
    int StoreRead();
    int StoreWrite();
    int LanGet();
    int LanSet();
    int Telnet();
    int Reboot();
    int Reset();
    int Update();

    ToolPlatform_t& m_Platform;
    Invocation_t m_Inv;
    std::string m_InterfaceName;
    IFDetails_t m_Interface;
    std::unique_ptr<CModuleLink> m_pLink;
    CDiscovery m_Discovery;
    Target_t m_Module;
    // Replaces the usual advice when an answer does not come.
    std::string m_TimeoutHint;
};
} // namespace T6Ctl

#endif
