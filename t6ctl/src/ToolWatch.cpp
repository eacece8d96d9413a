// The commands that listen: discovery, status, a radar's data stream.
#include "Tool.h"

#include "AddressText.h"
#include "Formatting.h"
#include "KelvaraMessages.h"

#include <cstdio>
#include <sstream>

namespace T6Ctl
{
namespace
{
// Implements the listening commands. Discover collects announcements for a fixed time into
// m_Discovery and shows the modules and radars it holds. Status prints the module's status
// messages, once or continuously. Radar watch picks one radar from the relayed announcements,
// joins its data stream and prints traffic figures for each report interval. Each command runs
// m_pLink->WaitFor with a matcher and, where needed, an idle callback. On a terminal without JSON,
// discover redraws its table in place; otherwise it prints only after listening ends.
constexpr uint32_t c_DefaultDiscoverMs = 3000;
// Length of one radar report interval; the counts in each report cover this period.
constexpr uint64_t c_ReportMs = 1000;
// Handed to ListenForAnnounced together with whether a radar was named.
constexpr uint64_t c_OtherRadarsMs = 1200;

// Left-aligns Text in Width columns. Text as wide as the column or wider gets one trailing space,
// so columns never run together; Column("ADDRESS", 17) adds 10 spaces.
std::string Column(const std::string& Text, size_t Width)
{
    return Text.size() >= Width ? Text + " " : Text + std::string(Width - Text.size(), ' ');
}

// Builds a module table and a radar table, each with its header, and leaves out a table that has
// no entries. The model shows "-" whenever the unit name is empty, so the two columns agree.
std::string DiscoveryTable(const CDiscovery& Discovery)
{
    std::string Text;
    if (!Discovery.Modules().empty())
    {
        Text += Column("MODULE", 12) + Column("ADDRESS", 17) + Column("NAME", 14) + Column("MODEL", 7) + "CONTROL\n";
        for (const auto& Module : Discovery.Modules())
        {
            Text += Column(NodeIdText(Module.NodeId), 12) + Column(DottedAddress(Module.Address), 17) +
                    Column(Module.UnitName.empty() ? "-" : Module.UnitName, 14) +
                    Column(Module.UnitName.empty() ? "-" : std::to_string(Module.ModelCode), 7) +
                    EndpointText(Module.Control) + "\n";
        }
    }
    if (!Discovery.Radars().empty())
    {
        Text += Column("RADAR", 12) + Column("BRIDGE", 17) + Column("TYPE", 6) + Column("CONTROL", 23) + "DATA\n";
        for (const auto& Radar : Discovery.Radars())
        {
            Text += Column(NodeIdText(Radar.NodeId), 12) + Column(DottedAddress(Radar.Bridge), 17) +
                    Column(std::to_string(Radar.ServiceType), 6) + Column(EndpointText(Radar.Control), 23) +
                    EndpointText(Radar.Data) + "\n";
        }
    }
    return Text;
}

// Counts newlines; each table row ends in one, so this is the number of rows drawn.
size_t LineCount(const std::string& Text)
{
    size_t Lines = 0;
    for (const char c : Text)
        Lines += c == '\n' ? 1 : 0;
    return Lines;
}
} // namespace

// Listens for the given duration, or 3000 ms when none is given, and never ends early because the
// matcher always returns false.
int CTool::Discover()
{
    const bool bLive = m_Platform.Console.IsTerminal() && !m_Inv.bJson;
    std::ostream& Out = m_Platform.Console.Out();
    size_t Drawn = 0;
    const uint32_t Duration = m_Inv.DurationMs != 0 ? m_Inv.DurationMs : c_DefaultDiscoverMs;
    m_pLink->WaitFor(m_Platform.Clock.NowMs() + Duration,
                     [&](Channel_t Channel, const Datagram_t& Datagram)
                     {
                         // Redraws only when Take returns true for an announcement and the output
                         // is a live terminal.
                         if (Channel == e_Channel_Announcements && m_Discovery.Take(Datagram) && bLive)
                         {
                             // Redraw the table in place: back over what was drawn, clear it.
                             if (Drawn > 0)
                                 Out << "\x1b[" << Drawn << "A\x1b[J";
                             const std::string Table = DiscoveryTable(m_Discovery);
                             Out << Table;
                             Out.flush();
                             // Kept so the next redraw moves the cursor up exactly this many lines
                             // before clearing.
                             Drawn = LineCount(Table);
                         }
                         return false;
                     });
    // Nothing in either list is a timeout, and the message shows the time waited: 3000 ms appears
    // as "3.0 s".
    if (m_Discovery.Modules().empty() && m_Discovery.Radars().empty())
    {
        char Waited[32];
        std::snprintf(Waited, sizeof Waited, "%.1f s", Duration / 1000.0);
        return Fail(c_Exit_Timeout, std::string("nothing announced itself on ") + m_InterfaceName + " in " + Waited +
                                        "; check the cable, pick the interface with -i, or listen longer with --time");
    }
    // Prints one JSON line per module and then one per radar. A module without a unit name gets
    // null for both name and model code.
    if (m_Inv.bJson)
    {
        for (const auto& Module : m_Discovery.Modules())
        {
            CJsonLine Json;
            Json.Add("kind", "module")
                .Add("node_id", NodeIdText(Module.NodeId))
                .Add("address", DottedAddress(Module.Address));
            if (Module.UnitName.empty())
                Json.AddNull("unit_name").AddNull("model_code");
            else
                Json.Add("unit_name", Module.UnitName).Add("model_code", static_cast<int64_t>(Module.ModelCode));
            Json.Add("control", EndpointText(Module.Control)).Add("data", EndpointText(Module.Data));
            Out << Json.Text() << "\n";
        }
        for (const auto& Radar : m_Discovery.Radars())
        {
            Out << CJsonLine()
                       .Add("kind", "radar")
                       .Add("node_id", NodeIdText(Radar.NodeId))
                       .Add("service_type", static_cast<int64_t>(Radar.ServiceType))
                       .Add("bridge", DottedAddress(Radar.Bridge))
                       .Add("control", EndpointText(Radar.Control))
                       .Add("data", EndpointText(Radar.Data))
                       .Text()
                << "\n";
        }
    }
    else if (!bLive)
    {
        // Output that is not a live terminal gets the table once at the end, since nothing was
        // drawn while listening.
        Out << DiscoveryTable(m_Discovery);
    }
    return c_Exit_Success;
}

// Prints the module's status messages. Without follow it waits until Deadline() and stops at the
// first message. With follow it keeps printing until the duration ends, or with no duration until
// the wait is ended otherwise.
int CTool::Status()
{
    int Result = ResolveModule(false);
    if (Result != c_Exit_Success)
        return Result;
    const uint32_t ModuleAddress = m_Module.Control.Address;
    size_t Shown = 0;
    const bool bFollow = m_Inv.bFollow;
    // Follow without a duration means no deadline at all.
    const uint64_t Deadline = !bFollow                ? this->Deadline()
                              : m_Inv.DurationMs != 0 ? m_Platform.Clock.NowMs() + m_Inv.DurationMs
                                                      : UINT64_MAX;
    const auto Wait = m_pLink->WaitFor(Deadline,
                                       [&](Channel_t Channel, const Datagram_t& Datagram)
                                       {
                                           const CKelvaraMsg<T6StatusMessage> Message(Datagram);
                                           if (Channel != e_Channel_DataGroup ||
                                               Datagram.From.Address != ModuleAddress || !Message.IsValid())
                                               return false;
                                           const uint32_t Sensor = Message.Body().GetSensorReading();
                                           const uint32_t Since = Message.Body().GetSinceHeardMs();
                                           CJsonLine Json;
                                           Json.Add("module", DottedAddress(ModuleAddress));
                                           std::string Human = "sensor ";
                                           // The sentinel values for no reading and never heard
                                           // become null in JSON and words in the text.
                                           if (Sensor == T6StatusMessage::c_NoReading)
                                           {
                                               Json.AddNull("sensor");
                                               Human += "unreadable";
                                           }
                                           else
                                           {
                                               Json.Add("sensor", static_cast<int64_t>(Sensor));
                                               Human += std::to_string(Sensor);
                                           }
                                           Human += ", radar last heard ";
                                           if (Since == T6StatusMessage::c_NeverHeard)
                                           {
                                               Json.AddNull("since_heard_ms");
                                               Human += "never (since the module started)";
                                           }
                                           else
                                           {
                                               Json.Add("since_heard_ms", static_cast<int64_t>(Since));
                                               char Text[32];
                                               // Milliseconds are shown as seconds with one
                                               // decimal: 2300 appears as "2.3 s ago".
                                               std::snprintf(Text, sizeof Text, "%.1f s ago", Since / 1000.0);
                                               Human += Text;
                                           }
                                           Print(Json, Human);
                                           ++Shown;
                                           return !bFollow;
                                       });
    // Any printed message means success, except when a single-shot wait was interrupted. With
    // follow, an interruption is the normal way to stop.
    if (Shown > 0 && (Wait != CModuleLink::e_Wait_Interrupted || bFollow))
        return c_Exit_Success;
    // With no message shown, an interruption and a plain timeout get different messages.
    if (Wait == CModuleLink::e_Wait_Interrupted)
        return Fail(c_Exit_Timeout, "interrupted before the module reported its status");
    return Fail(c_Exit_Timeout, "module " + ModuleName() + " sent no status in time; check that it is up with " +
                                    "t6ctl discover, or wait longer with --timeout");
}

// The radar argument is tried first as a number, which is matched against the node id, and then as
// a dotted address. With no argument every radar matches.
int CTool::RadarWatch()
{
    // Find the radar among the relayed announcements.
    uint32_t WantedNodeId = 0;
    uint32_t WantedAddress = 0;
    const bool bByNodeId = !m_Inv.Radar.empty() && ParseNumber(m_Inv.Radar, WantedNodeId);
    const bool bByAddress = !m_Inv.Radar.empty() && !bByNodeId && ParseDottedAddress(m_Inv.Radar, WantedAddress);
    // Matching by address accepts either the radar's data address or its control address.
    const auto Matches = [&](const RadarEntry_t& Radar)
    {
        return bByNodeId ? Radar.NodeId == WantedNodeId
                         : !bByAddress || Radar.Data.Address == WantedAddress || Radar.Control.Address == WantedAddress;
    };
    std::vector<RadarEntry_t> Found;
    // Radars announce about once a second too.
    ListenForAnnounced(!m_Inv.Radar.empty(), c_OtherRadarsMs,
                       [&]
                       {
                           Found.clear();
                           for (const auto& Radar : m_Discovery.Radars())
                           {
                               if (Matches(Radar))
                                   Found.push_back(Radar);
                           }
                           return !Found.empty();
                       });
    if (m_Platform.Console.Interrupted())
        return Fail(c_Exit_Timeout, "interrupted");
    if (Found.empty())
    {
        return Fail(c_Exit_Timeout, std::string(m_Inv.Radar.empty() ? "no radar" : "radar " + m_Inv.Radar) +
                                        " was relayed on " + m_InterfaceName + " in time; check the bridge with " +
                                        "t6ctl discover, or wait longer with --timeout");
    }
    // More than one match is a usage error that lists each candidate's node id and data endpoint,
    // so the user can name one.
    if (Found.size() > 1)
    {
        std::string List;
        for (const auto& Radar : Found)
            List += (List.empty() ? "" : ", ") + NodeIdText(Radar.NodeId) + " on " + EndpointText(Radar.Data);
        return Fail(c_Exit_Usage, "several radars are relayed (" + List + "); name one");
    }
    const RadarEntry_t Radar = Found[0];
    // The watch loop below counts only datagrams that arrive on the watched channel.
    if (!m_pLink->Watch(Radar.Data))
        return Fail(c_Exit_Failed, "cannot join " + EndpointText(Radar.Data) + " on " + m_InterfaceName);
    if (!m_Inv.bJson)
    {
        Print(CJsonLine(), "radar " + NodeIdText(Radar.NodeId) + ": data on " + EndpointText(Radar.Data) +
                               ", relayed by " + DottedAddress(Radar.Bridge));
    }

    // Per-second figures; the gap runs across second boundaries, so a frozen
    // stream shows a growing gap.
    uint64_t Start = m_Platform.Clock.NowMs();
    uint64_t LastDatagram = Start;
    uint64_t NextReport = Start + c_ReportMs;
    uint64_t Datagrams = 0;
    uint64_t Bytes = 0;
    uint64_t LongestGap = 0;
    bool bSignal = false;
    int32_t Signal = 0;
    uint64_t Second = 0;
    // Idle callback: once NextReport is reached it prints the counts since the last report and
    // resets them. The gap since the last datagram is folded in first, so a stalled stream shows a
    // gap that grows by about one interval per report. It never ends the wait.
    const auto Report = [&]
    {
        const uint64_t Now = m_Platform.Clock.NowMs();
        if (Now < NextReport)
            return false;
        if (Now - LastDatagram > LongestGap)
            LongestGap = Now - LastDatagram;
        ++Second;
        CJsonLine Json;
        Json.Add("radar", NodeIdText(Radar.NodeId))
            .Add("second", static_cast<int64_t>(Second))
            .Add("datagrams", static_cast<int64_t>(Datagrams))
            .Add("bytes", static_cast<int64_t>(Bytes))
            .Add("longest_gap_ms", static_cast<int64_t>(LongestGap));
        std::ostringstream Human;
        Human << Second << "s  " << Datagrams << " datagrams/s  " << Bytes << " bytes/s  longest gap " << LongestGap
              << " ms  signal ";
        if (bSignal)
        {
            Json.Add("signal_dbm", static_cast<int64_t>(Signal));
            Human << Signal << " dBm";
        }
        else
        {
            Json.AddNull("signal_dbm");
            Human << "not reported";
        }
        Print(Json, Human.str());
        Datagrams = 0;
        Bytes = 0;
        LongestGap = 0;
        // Steps the schedule by one interval, and after a stall it restarts from now instead of
        // firing several reports at once. For example, with NextReport at 5000 and Now at 7200,
        // the step gives 6000, which has already passed, so the next report is due at 8200.
        NextReport += c_ReportMs;
        if (NextReport <= Now)
            NextReport = Now + c_ReportMs;
        return false;
    };
    // Without a duration there is no deadline. The wait's result is not checked, so the command
    // exits with success however the wait ends.
    const uint64_t End = m_Inv.DurationMs != 0 ? Start + m_Inv.DurationMs : UINT64_MAX;
    m_pLink->WaitFor(
        End,
        [&](Channel_t Channel, const Datagram_t& Datagram)
        {
            if (Channel != e_Channel_Watched)
                return false;
            const uint64_t Now = m_Platform.Clock.NowMs();
            // The gap is the time since the previous datagram, or since the watch started for the
            // first datagram.
            if (Now - LastDatagram > LongestGap)
                LongestGap = Now - LastDatagram;
            LastDatagram = Now;
            ++Datagrams;
            Bytes += Datagram.Data.size();
            // Only datagrams of exactly the signal-strength message size that parse as valid and
            // have the filled flag set update the signal. The last such value is kept across
            // reports.
            const CKelvaraMsg<WifiSignalStrength_t> Strength(Datagram);
            if (Datagram.Data.size() == WifiSignalStrength_t::c_Size && Strength.IsValid() &&
                Strength.Body().GetFilled() != 0)
            {
                bSignal = true;
                Signal = Strength.Body().GetSignal();
            }
            return false;
        },
        Report);
    return c_Exit_Success;
}
} // namespace T6Ctl
