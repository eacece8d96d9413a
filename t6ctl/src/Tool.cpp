/*
 * Carries out one parsed command. Run dispatches on the command group, and every group except
 * update first opens a module link on the named or default interface. Commands resolve their
 * target either straight from a given address or by listening to announcements through the
 * discovery state. They then talk to it with Ask, which repeats a read until the handler accepts a
 * reply, or with SendCommand, which sends once. Failures go through Fail, which prints one line to
 * standard error and returns the exit status, so each step can return its result directly.
 */
#include "Tool.h"

#include "AddressText.h"
#include "Formatting.h"
#include "KelvaraMessages.h"
#include "ProtocolEndpoints.h"

namespace T6Ctl
{
namespace
{
// How long announcements are gathered, once a module was heard, to see
// whether another answers too: modules announce about once a second.
constexpr uint64_t c_SecondModuleMs = 1200;
// Requests are sent again this often until answered.
constexpr uint64_t c_RepeatMs = 1000;
} // namespace

CTool::CTool(ToolPlatform_t& Platform) : m_Platform(Platform)
{
}

int CTool::Run(const Invocation_t& Invocation)
{
    m_Inv = Invocation;
    const int Status = Dispatch();
    // Stopped after every command, whether or not one started it; stopping a server that was never
    // started does nothing.
    m_Platform.Http.Stop();
    m_Platform.Console.Out().flush();
    return Status;
}

int CTool::Dispatch()
{
    // Command[0] is read without a size check, so the invocation must hold at least one word.
    const std::string Group = m_Inv.Command[0];
    const std::string Sub = m_Inv.Command.size() > 1 ? m_Inv.Command[1] : "";
    if (Group == "update")
        return Update(); // checks the package before touching the network
    const int Opened = OpenLink();
    if (Opened != c_Exit_Success)
        return Opened;
    if (Group == "discover")
        return Discover();
    if (Group == "radar")
        return RadarWatch();
    if (Group == "status")
        return Status();
    if (Group == "serial")
        return Sub == "get" ? SerialGet() : SerialSet();
    if (Group == "mac")
        return MacGet();
    if (Group == "mode")
        return Sub == "get" ? ModeGet() : ModeSet();
    if (Group == "store")
        return Sub == "read" ? StoreRead() : StoreWrite();
    if (Group == "lan")
        return Sub == "get" ? LanGet() : LanSet();
    if (Group == "telnet")
        return Telnet();
    if (Group == "reboot")
        return Reboot();
    // Any group not matched above falls through to Reset, so the command line must already have
    // been checked to name a known group.
    return Reset();
}

int CTool::Fail(int Status, const std::string& Text)
{
    // Standard output is flushed first so the error line comes after everything already printed.
    m_Platform.Console.Out().flush();
    m_Platform.Console.Err() << "t6ctl: " << Text << "\n";
    m_Platform.Console.Err().flush();
    return Status;
}

int CTool::OpenLink()
{
    if (m_Inv.Interface.empty())
    {
        if (!m_Platform.Network.DefaultInterface(m_InterfaceName, m_Interface))
            return Fail(c_Exit_Usage, "no interface routes to 224.0.0.1; name the one facing the module with -i");
    }
    else
    {
        m_InterfaceName = m_Inv.Interface;
        if (!m_Platform.Network.FindInterface(m_InterfaceName, m_Interface))
        {
            return Fail(c_Exit_Usage, "interface " + m_InterfaceName +
                                          " has no IPv4 address; name the one facing the module with -i");
        }
    }
    // A new link replaces any earlier one; it borrows the platform's sockets, clock and console.
    m_pLink.reset(new CModuleLink(m_Platform.Sockets, m_Platform.Clock, m_Platform.Console, m_Interface));
    if (!m_pLink->Open())
    {
        return Fail(c_Exit_Failed, "cannot open the protocol's ports on " + m_InterfaceName + " (" +
                                       DottedAddress(m_Interface.Address) + "); is another program holding them?");
    }
    return c_Exit_Success;
}

uint64_t CTool::Deadline(uint64_t Extra)
{
    // Example: with the clock at 10,000, a timeout of 3000 and Extra 500, the deadline is 13,500.
    return m_Platform.Clock.NowMs() + m_Inv.TimeoutMs + Extra;
}

void CTool::ListenForAnnounced(bool bNamed, uint64_t ExtraMs, const std::function<bool()>& Collect)
{
    uint64_t Deadline = this->Deadline();
    bool bFound = false;
    m_pLink->WaitFor(
        Deadline,
        [&](Channel_t Channel, const Datagram_t& Datagram)
        {
            // Only announcements that discovery takes, and after which Collect finds a match,
            // count toward ending the wait.
            if (Channel != e_Channel_Announcements || !m_Discovery.Take(Datagram) || !Collect())
                return false;
            if (bNamed)
                return true;
            if (!bFound)
            {
                bFound = true;
                // After the first match the deadline is pulled in to ExtraMs from now, never
                // pushed out: with 5000 ms left and ExtraMs 1200, the wait ends 1200 ms later.
                const uint64_t Soon = m_Platform.Clock.NowMs() + ExtraMs;
                Deadline = Soon < Deadline ? Soon : Deadline;
            }
            return false;
        },
        // The wait took the first deadline; a shortened one ends it here.
        [&] { return m_Platform.Clock.NowMs() >= Deadline; });
}

int CTool::ResolveModule(bool bNeedNodeId)
{
    // A plain address needs no listening unless the node id is required; the control endpoint is
    // that address with the fixed control port.
    if (!m_Inv.ModuleText.empty() && !m_Inv.bModuleIsNodeId && !bNeedNodeId)
    {
        m_Module.Control = {m_Inv.ModuleAddress, c_ModuleControlPort};
        return c_Exit_Success;
    }
    const auto Matches = [this](const ModuleEntry_t& Module)
    {
        if (m_Inv.ModuleText.empty())
            return true;
        // An address matches either the module's announced address or its control address.
        return m_Inv.bModuleIsNodeId
                   ? Module.NodeId == m_Inv.ModuleNodeId
                   : (Module.Address == m_Inv.ModuleAddress || Module.Control.Address == m_Inv.ModuleAddress);
    };
    std::vector<ModuleEntry_t> Found;
    ListenForAnnounced(!m_Inv.ModuleText.empty(), c_SecondModuleMs,
                       [&]
                       {
                           // Found is rebuilt after each announcement, so it reflects what
                           // discovery knows now rather than a running tally.
                           Found.clear();
                           for (const auto& Module : m_Discovery.Modules())
                           {
                               if (Matches(Module))
                                   Found.push_back(Module);
                           }
                           return !Found.empty();
                       });
    // Checked before the empty result so that Ctrl-C is reported as an interruption rather than as
    // no module found.
    if (m_Platform.Console.Interrupted())
        return Fail(c_Exit_Timeout, "interrupted");
    if (Found.empty())
    {
        // Example: a timeout of 2500 ms prints as "2.5 s".
        const double Seconds = m_Inv.TimeoutMs / 1000.0;
        char Waited[32];
        std::snprintf(Waited, sizeof Waited, "%.1f s", Seconds);
        if (m_Inv.ModuleText.empty())
        {
            return Fail(c_Exit_Timeout, std::string("no module announced itself on ") + m_InterfaceName + " in " +
                                            Waited + "; check the cable, or pick the interface with -i");
        }
        return Fail(c_Exit_Timeout, "module " + m_Inv.ModuleText + " did not announce itself on " + m_InterfaceName +
                                        " in " + Waited + "; check its node id or address with t6ctl discover");
    }
    // Several matches remain when no module was named and more than one announced within the extra
    // time, or when the name matched more than one entry.
    if (Found.size() > 1)
    {
        std::string List;
        for (const auto& Module : Found)
            List += (List.empty() ? "" : ", ") + NodeIdText(Module.NodeId) + " at " + DottedAddress(Module.Address);
        return Fail(c_Exit_Usage, "several modules answer (" + List + "); name one with -m");
    }
    // Resolving by announcement also learns the node id, which ModuleName then shows.
    m_Module.bNodeIdKnown = true;
    m_Module.NodeId = Found[0].NodeId;
    m_Module.Control = Found[0].Control;
    return c_Exit_Success;
}

std::string CTool::ModuleName() const
{
    const std::string Address = DottedAddress(m_Module.Control.Address);
    return m_Module.bNodeIdKnown ? NodeIdText(m_Module.NodeId) + " (" + Address + ")" : Address;
}

bool CTool::Confirm(const std::string& Question)
{
    if (m_Inv.bYes)
        return true;
    m_Platform.Console.Out().flush();
    m_Platform.Console.Err() << Question << " [y/N] ";
    m_Platform.Console.Err().flush();
    std::string Answer;
    const bool bRead = m_Platform.Console.ReadLine(Answer);
    // Only "y", "Y" and "yes" agree; any other line, an empty one, or end of input declines.
    if (bRead && (Answer == "y" || Answer == "Y" || Answer == "yes"))
        return true;
    // At end of input the prompt line is ended first so the error starts on a line of its own.
    if (!bRead)
        m_Platform.Console.Err() << "\n";
    Fail(c_Exit_Usage, "not confirmed, nothing was sent; give --yes to go ahead without the question");
    return false;
}

void CTool::Print(const CJsonLine& Json, const std::string& Human)
{
    m_Platform.Console.Out() << (m_Inv.bJson ? Json.Text() : Human) << "\n";
    m_Platform.Console.Out().flush();
}

int CTool::Ask(const IKelvaraMessage& Request, const std::string& What, uint64_t ExtraWaitMs,
               const CModuleLink::Handler_t& Match)
{
    const uint64_t Deadline = this->Deadline(ExtraWaitMs);
    // The first send's result is kept, and a later successful resend sets it true, so the send
    // error below appears only when no attempt went out.
    bool bSent = m_pLink->Send(Request, m_Module.Control);
    uint64_t NextSend = m_Platform.Clock.NowMs() + c_RepeatMs;
    const auto Result = m_pLink->WaitFor(Deadline, Match,
                                         [&]
                                         {
                                             // Reads change nothing on the module, so asking again is safe, and
                                             // it covers a lost request or reply.
                                             if (m_Platform.Clock.NowMs() >= NextSend)
                                             {
                                                 bSent = m_pLink->Send(Request, m_Module.Control) || bSent;
                                                 NextSend = m_Platform.Clock.NowMs() + c_RepeatMs;
                                             }
                                             return false;
                                         });
    if (Result == CModuleLink::e_Wait_Done)
        return c_Exit_Success;
    if (Result == CModuleLink::e_Wait_Interrupted)
        return Fail(c_Exit_Timeout, "interrupted while waiting for " + What);
    // A timeout is blamed on sending only when every attempt failed; otherwise the command's hint,
    // if set, replaces the usual advice.
    if (!bSent)
        return Fail(c_Exit_Failed, "could not send the request for " + What + " on " + m_InterfaceName);
    if (!m_TimeoutHint.empty())
        return Fail(c_Exit_Timeout,
                    "module " + ModuleName() + " did not answer with " + What + " in time" + m_TimeoutHint);
    return Fail(c_Exit_Timeout, "module " + ModuleName() + " did not answer with " + What + " in time; check that it " +
                                    "is up with t6ctl discover, or wait longer with --timeout");
}

int CTool::SendCommand(const IKelvaraMessage& Command, const std::string& What)
{
    // Commands go out once, with no wait for a reply and no repeat.
    if (!m_pLink->Send(Command, m_Module.Control))
        return Fail(c_Exit_Failed, "could not send " + What + " to " + ModuleName() + " on " + m_InterfaceName);
    return c_Exit_Success;
}
} // namespace T6Ctl
