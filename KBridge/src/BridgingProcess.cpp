#include "BridgingProcess.h"

#include "AddressText.h"
#include "BridgeError.h"
#include "CKelvaraMsg.h"
#include "KelvaraControlDecoder.h"
#include "KelvaraDataDecoder.h"
#include "KelvaraDatagram.h"
#include "T6Messages.h"
#include "VexAssert.h"

#include <algorithm>
#include <utility>

namespace
{
const char* const c_Source = "src/BridgingProcess";

// The radars' system messages: received on this group on the wireless side,
// re-sent to the all-hosts group on the wired side.
constexpr uint32_t c_SystemGroup = 0xE8010101;   // 232.1.1.1
constexpr uint32_t c_AllHostsGroup = 0xE0000001; // 224.0.0.1
constexpr uint16_t c_SystemPort = 5800;

// A radar that names no data endpoint sends its data back to the source of
// its control commands, L:(4000 + N); the displays get it on 232.1.N.1:2574
// (N: the radar address's last octet).
constexpr uint16_t c_ImplicitDataPortBase = 4000;
constexpr uint32_t c_ImplicitDataGroupBase = 0xE8010001; // 232.1.0.1
constexpr uint16_t c_ImplicitWiredDataPort = 2574;

// Failures remembered for quiet retries; beyond this many radars the memory
// starts afresh, so that spoofed sources cannot grow it without bound.
constexpr size_t c_MaxRememberedFailures = 64;

// The manager's port on the wired address: a bridge socket bound there would
// take the manager's requests, and the bridge's notices, from it.
constexpr uint16_t c_ManagerPort = 5190;

IPEndpoint_t Endpoint(uint32_t Address, uint16_t Port)
{
    IPEndpoint_t Result;
    Result.Address = Address;
    Result.Port = Port;
    return Result;
}

BridgeEndpoint_t Side(const IFDetails_t& Interface, const IPEndpoint_t& Local, const IPEndpoint_t& Remote)
{
    BridgeEndpoint_t Result;
    Result.Interface = Interface;
    Result.Local = Local;
    Result.Remote = Remote;
    return Result;
}
} // namespace

bool CBridgingProcess::Failure_t::SameAnnouncement(const Failure_t& Other) const
{
    return RadarAddress == Other.RadarAddress && DataAddress == Other.DataAddress && DataPort == Other.DataPort &&
           ControlAddress == Other.ControlAddress && ControlPort == Other.ControlPort;
}

CBridgingProcess::CBridgingProcess(IFDetails_t Wired, IFDetails_t Wireless, std::string StationFile,
                                   uint16_t NotifyPort, BridgePlatform_t Platform)
    : m_Wired(Wired), m_Wireless(Wireless), m_pSocketMaster(std::move(Platform.pSocketMaster)),
      m_pClock(std::move(Platform.pClock)), m_pLog(std::move(Platform.pLog)),
      m_MakeStationMonitor(std::move(Platform.MakeStationMonitor)),
      m_pKelvaraSysMsgs(std::make_unique<CKelvaraSystemDecoder>(this)), m_NotifyPort(NotifyPort),
      m_StationFile(std::move(StationFile))
{
    VEX_ASSERT(m_pClock, c_Source);
    m_LastStaleCheck = GetTimeMs();
    VEX_ASSERT(m_pKelvaraSysMsgs, c_Source);
    VEX_ASSERT(m_pSocketMaster, c_Source);
    VEX_ASSERT(m_pLog, c_Source);
    VEX_ASSERT(m_MakeStationMonitor, c_Source);
    m_pLog->Log(ISystemLog::e_Log_Info, "CBridgingProcess Created");
}

CBridgingProcess::~CBridgingProcess()
{
    m_pLog->Log(ISystemLog::e_Log_Info, "CBridgingProcess Destroyed");
    // Bridges first: they still use the system decoder and the socket master.
    m_Radars.clear();
    m_PermanentBridges.clear();
}

bool CBridgingProcess::Start()
{
    const BridgeEndpoint_t Rx = Side(m_Wireless, Endpoint(c_SystemGroup, c_SystemPort), IPEndpoint_t());
    const BridgeEndpoint_t Tx =
        Side(m_Wired, Endpoint(m_Wired.Address, c_SystemPort), Endpoint(c_AllHostsGroup, c_SystemPort));
    try
    {
        BridgeEntry Entry;
        Entry.pBridge = std::make_unique<CBridge>(Rx, Tx, m_pSocketMaster.get(), m_pKelvaraSysMsgs.get(), m_pLog.get());
        m_PermanentBridges.push_back(std::move(Entry));
    }
    catch (const BridgeError& Error)
    {
        m_pLog->Log(ISystemLog::e_Log_Error, "Cannot bridge system messages (%s to %s): %s",
                    EndpointText(Rx.Local).c_str(), EndpointText(Tx.Local).c_str(), Error.Message().c_str());
        return false;
    }
    return true;
}

void CBridgingProcess::Process()
{
    m_pSocketMaster->ProcessSockets(1);
    const uint32_t Now = GetTimeMs();
    if (Now - m_LastStaleCheck >= c_StaleCheckIntervalMs)
    {
        DropStaleRadars(Now);
        m_LastStaleCheck = Now;
    }
}

uint32_t CBridgingProcess::GetTimeMs()
{
    return m_pClock->GetTimeMs();
}

bool CBridgingProcess::RadarFound(uint32_t RadarAddress, uint32_t DataAddress, uint16_t DataPort,
                                  uint32_t ControlAddress, uint16_t ControlPort)
{
    const uint32_t Now = GetTimeMs();
    auto Known = m_Radars.find(RadarAddress);
    if (Known != m_Radars.end())
    {
        // A known radar keeps its bridges even when it announces other
        // endpoints now.
        Known->second.LastHeard = Now;
    }
    else if (m_Radars.size() >= c_MaxRadars)
    {
        RefuseForFullTable(RadarAddress);
        return false;
    }
    else if (!BridgeNewRadar(RadarAddress, DataAddress, DataPort, ControlAddress, ControlPort, Now))
    {
        return false;
    }
    else
    {
        Known = m_Radars.find(RadarAddress);
    }
    // The port the radar was bridged with, not the one announced now: the
    // notice socket must be one of the bridge's own wired endpoints.
    SendNotice(Known->second.WiredDataPort);
    return true;
}

void CBridgingProcess::RefuseForFullTable(uint32_t RadarAddress)
{
    // Its addressing may still be there from an earlier time it was bridged.
    m_pKelvaraSysMsgs->ForgetAddressing(RadarAddress);
    if (!m_bTableFullLogged)
    {
        m_pLog->Log(ISystemLog::e_Log_Notice, "Radar %s not bridged: already bridging %u radars, the most there may be",
                    DottedAddress(RadarAddress).c_str(), static_cast<unsigned>(c_MaxRadars));
        m_bTableFullLogged = true;
    }
}

CBridgingProcess::DataEndpoints_t CBridgingProcess::ChooseDataEndpoints(uint32_t RadarAddress, uint32_t DataAddress,
                                                                        uint16_t DataPort) const
{
    DataEndpoints_t Result;
    if (DataAddress != 0 || DataPort != 0)
    {
        Result.Receive = Endpoint(DataAddress, DataPort);
        Result.Wired = Result.Receive;
    }
    else
    {
        const uint32_t N = RadarAddress & 0xFFu;
        Result.Receive = Endpoint(m_Wireless.Address, static_cast<uint16_t>(c_ImplicitDataPortBase + N));
        Result.Wired = Endpoint(c_ImplicitDataGroupBase | (N << 8), c_ImplicitWiredDataPort);
    }
    return Result;
}

bool CBridgingProcess::BridgeNewRadar(uint32_t RadarAddress, uint32_t DataAddress, uint16_t DataPort,
                                      uint32_t ControlAddress, uint16_t ControlPort, uint32_t Now)
{
    Failure_t Attempt;
    Attempt.RadarAddress = RadarAddress;
    Attempt.DataAddress = DataAddress;
    Attempt.DataPort = DataPort;
    Attempt.ControlAddress = ControlAddress;
    Attempt.ControlPort = ControlPort;

    // A radar that keeps announcing what failed before is retried without a
    // word, until it succeeds or fails differently.
    const bool bRetry = std::any_of(m_Failures.begin(), m_Failures.end(),
                                    [&Attempt](const Failure_t& Failure) { return Failure.SameAnnouncement(Attempt); });
    ISystemLog* pBridgeLog = bRetry ? nullptr : m_pLog.get();

    const std::string Found = "Radar Found, Control - " + EndpointText(ControlAddress, ControlPort) + " Data - " +
                              EndpointText(DataAddress, DataPort) + " Time: " + std::to_string(Now);
    if (!bRetry)
    {
        m_pLog->Log(ISystemLog::e_Log_Info, "%s", Found.c_str());
    }

    const DataEndpoints_t Data = ChooseDataEndpoints(RadarAddress, DataAddress, DataPort);
    const IPEndpoint_t ControlRx = Endpoint(m_Wired.Address, ControlPort);
    if (pBridgeLog != nullptr)
    {
        pBridgeLog->Log(ISystemLog::e_Log_Debug, "RCfg CTx:%s DRx:%s DTx:%s CRx:%s",
                        EndpointText(ControlAddress, ControlPort).c_str(), EndpointText(Data.Receive).c_str(),
                        EndpointText(Data.Wired).c_str(), EndpointText(ControlRx).c_str());
    }

    RadarRecord Record;
    Attempt.Reason =
        BuildBridges(RadarAddress, Data, ControlRx, Endpoint(ControlAddress, ControlPort), pBridgeLog, Record.Bridges);
    if (!Attempt.Reason.empty())
    {
        // A socket that the failed data bridge had taken over from another
        // radar goes back to that radar.
        ClaimSharedSockets();
        // Addressing left from an earlier time it was bridged would point
        // the displays at endpoints that nothing serves now.
        m_pKelvaraSysMsgs->ForgetAddressing(RadarAddress);
        RememberFailure(Attempt, Data.Receive);
        return false;
    }

    if (bRetry)
    {
        m_pLog->Log(ISystemLog::e_Log_Info, "%s", Found.c_str());
    }
    m_Failures.erase(std::remove_if(m_Failures.begin(), m_Failures.end(),
                                    [RadarAddress](const Failure_t& Failure)
                                    { return Failure.RadarAddress == RadarAddress; }),
                     m_Failures.end());

    RadarAddressing& Addressing = m_pKelvaraSysMsgs->Addressing(RadarAddress);
    Addressing.ControlAddress = m_Wired.Address;
    Addressing.ControlPort = ControlPort;
    Addressing.DataAddress = Data.Wired.Address;
    Addressing.DataPort = Data.Wired.Port;

    Record.LastHeard = Now;
    Record.Sequence = m_NextSequence++;
    Record.WiredDataPort = Data.Wired.Port;
    m_Radars[RadarAddress] = std::move(Record);
    return true;
}

std::string CBridgingProcess::BuildBridges(uint32_t RadarAddress, const DataEndpoints_t& Data,
                                           const IPEndpoint_t& ControlRx, const IPEndpoint_t& ControlTx,
                                           ISystemLog* pBridgeLog, std::vector<BridgeEntry>& Bridges)
{
    const std::string Refusal = RefusalReason(Data, ControlRx.Port);
    if (!Refusal.empty())
    {
        return Refusal;
    }
    try
    {
        BridgeEntry DataEntry;
        DataEntry.RadarAddress = RadarAddress;
        DataEntry.pActor = std::make_unique<CKelvaraDataDecoder>(m_StationFile, m_MakeStationMonitor(m_StationFile));
        DataEntry.pBridge =
            std::make_unique<CBridge>(Side(m_Wireless, Data.Receive, IPEndpoint_t()),
                                      Side(m_Wired, Endpoint(m_Wired.Address, Data.Wired.Port), Data.Wired),
                                      m_pSocketMaster.get(), DataEntry.pActor.get(), pBridgeLog);
        Bridges.push_back(std::move(DataEntry));

        // Sent from the data receive port: what the radar answers to the
        // commands' source reaches the data bridge.
        BridgeEntry ControlEntry;
        ControlEntry.RadarAddress = RadarAddress;
        ControlEntry.pActor = std::make_unique<CKelvaraControlDecoder>(m_pLog.get());
        ControlEntry.pBridge =
            std::make_unique<CBridge>(Side(m_Wired, ControlRx, IPEndpoint_t()),
                                      Side(m_Wireless, Endpoint(m_Wireless.Address, Data.Receive.Port), ControlTx),
                                      m_pSocketMaster.get(), ControlEntry.pActor.get(), pBridgeLog);
        Bridges.push_back(std::move(ControlEntry));
    }
    catch (const BridgeError& Error)
    {
        // Nothing half-built stays: the bridges go before their decoders.
        for (BridgeEntry& Entry : Bridges)
        {
            Entry.pBridge.reset();
            Entry.pActor.reset();
        }
        Bridges.clear();
        return Error.Message();
    }
    return std::string();
}

std::string CBridgingProcess::RefusalReason(const DataEndpoints_t& Data, uint16_t ControlPort) const
{
    if (Data.Receive == Endpoint(c_SystemGroup, c_SystemPort))
    {
        // Its data bridge would take the system messages' socket over, and
        // with it the discovery of every radar.
        return "Data endpoint is the system message group";
    }
    // Port 0 binds a port of the system's choosing that no one is told of;
    // address 0 makes the wired side send to this host itself. Either way
    // the stream would reach no display.
    if (Data.Receive.Port == 0)
    {
        return "Data endpoint has no port";
    }
    if (Data.Receive.Address == 0)
    {
        return "Data endpoint has no address";
    }
    if (ControlPort == 0)
    {
        return "Control endpoint has no port";
    }
    // Both are bound on the wired address: the control bridge receives at the
    // control port, the data bridge sends from the data port.
    const struct
    {
        const char* Name;
        uint16_t Port;
    } WiredPorts[] = {{"Control", ControlPort}, {"Data", Data.Wired.Port}};
    for (const auto& Wired : WiredPorts)
    {
        if (Wired.Port == c_SystemPort || Wired.Port == c_ManagerPort || Wired.Port == m_NotifyPort)
        {
            return std::string(Wired.Name) + " port " + std::to_string(Wired.Port) + " is reserved on the wired side";
        }
    }
    return std::string();
}

void CBridgingProcess::RememberFailure(const Failure_t& Failure, const IPEndpoint_t& DataReceive)
{
    for (const Failure_t& Known : m_Failures)
    {
        if (Known.SameAnnouncement(Failure) && Known.Reason == Failure.Reason)
        {
            return;
        }
    }
    m_pLog->Log(ISystemLog::e_Log_Notice, "Radar %s not bridged (data %s, control %s): %s",
                DottedAddress(Failure.RadarAddress).c_str(), EndpointText(DataReceive).c_str(),
                EndpointText(m_Wired.Address, Failure.ControlPort).c_str(), Failure.Reason.c_str());
    if (m_Failures.size() >= c_MaxRememberedFailures)
    {
        m_Failures.clear();
    }
    m_Failures.push_back(Failure);
}

void CBridgingProcess::DropStaleRadars(uint32_t Now)
{
    bool bDropped = false;
    for (auto Radar = m_Radars.begin(); Radar != m_Radars.end();)
    {
        if (Now - Radar->second.LastHeard < c_RadarTimeoutMs)
        {
            ++Radar;
            continue;
        }
        m_pLog->Log(ISystemLog::e_Log_Info, "Dropping Radar 0x%08x", static_cast<unsigned>(Radar->first));
        for (BridgeEntry& Entry : Radar->second.Bridges)
        {
            Entry.pBridge.reset();
            Entry.pActor.reset();
        }
        m_pKelvaraSysMsgs->ForgetAddressing(Radar->first);
        Radar = m_Radars.erase(Radar);
        bDropped = true;
    }
    if (bDropped)
    {
        ClaimSharedSockets();
        m_bTableFullLogged = false;
    }
}

void CBridgingProcess::ClaimSharedSockets()
{
    // A bridge that goes away leaves its receiving socket without a handler,
    // also when another radar's bridge still receives on it. Claiming again
    // in discovery order gives every shared socket back to the radar found
    // last among those still bridged.
    std::vector<const RadarRecord*> Order;
    for (const auto& Radar : m_Radars)
    {
        Order.push_back(&Radar.second);
    }
    std::sort(Order.begin(), Order.end(),
              [](const RadarRecord* pA, const RadarRecord* pB) { return pA->Sequence < pB->Sequence; });
    for (const RadarRecord* pRecord : Order)
    {
        for (const BridgeEntry& Entry : pRecord->Bridges)
        {
            Entry.pBridge->ClaimRxSocket();
        }
    }
}

void CBridgingProcess::SendNotice(uint16_t WiredDataPort)
{
    if (m_NotifyPort == 0)
    {
        return;
    }
    if (m_NoticeSocket < 0)
    {
        // Normally the first radar's data bridge's transmitting socket, which
        // the socket master shares.
        m_NoticeSocket = m_pSocketMaster->GetUDPSocket(m_Wired, Endpoint(m_Wired.Address, WiredDataPort),
                                                       ISocketMaster::e_Socket_Tx, nullptr);
    }
    if (m_NoticeSocket >= 0)
    {
        CKelvaraMsg<T6KelvaraHeard> Notice;
        Notice.SetValid(true);
        SendKelvaraMessage(*m_pSocketMaster, m_NoticeSocket, Notice, Endpoint(m_Wired.Address, m_NotifyPort));
    }
}
