#ifndef KBRIDGE_BRIDGINGPROCESS_H
#define KBRIDGE_BRIDGINGPROCESS_H

#include "Bridge.h"
#include "BridgePlatform.h"
#include "IMessageActor.h"
#include "IRadarRegistry.h"
#include "KelvaraSystemDecoder.h"
#include "NetworkTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The heart of the bridge daemon. One permanent bridge carries the radars'
// system messages from the wireless network (group 232.1.1.1:5800) to the
// wired one (224.0.0.1:5800); its decoder reports every radar announcement
// here. Each radar (known by the source address of its announcements) gets a
// data bridge (wireless to wired) and a control bridge (wired to wireless)
// the first time it is heard, and loses them 30 to about 41 seconds after its
// last announcement. Every accepted announcement sends a T6KelvaraHeard
// notice to the manager at the bridge's own wired address, when a notify port
// is set.
//
// A radar whose bridges cannot be built is given up: an announced endpoint
// that cannot be bound, one that would take the system messages' socket, a
// data endpoint without an address or a port, a control endpoint without a
// port, or a control or data port on the wired side that is the system
// messages' (5800), the manager's (5190) or the notify port. No bridge of it
// stays, nothing is relayed for it, the failure is logged once for each
// different announcement, and every later announcement of it tries again.
// The other radars go on being served.
//
// At most c_MaxRadars radars are bridged at a time; a new radar beyond them
// is refused, logged once until a radar is dropped, until there is room.
// Sockets that no remaining bridge uses are closed.
class CBridgingProcess : public IRadarRegistry
{
public:
    static constexpr uint32_t c_RadarTimeoutMs = 30000;
    static constexpr uint32_t c_StaleCheckIntervalMs = 10000;
    // A boat carries one or two radars; every announcing address counts.
    static constexpr size_t c_MaxRadars = 8;

    // Every member of Platform must be set; the process owns them.
    CBridgingProcess(IFDetails_t Wired, IFDetails_t Wireless, std::string StationFile, uint16_t NotifyPort,
                     BridgePlatform_t Platform);
    ~CBridgingProcess() override;

    CBridgingProcess(const CBridgingProcess&) = delete;
    CBridgingProcess& operator=(const CBridgingProcess&) = delete;

    // Opens the permanent bridge. False, with the reason logged, when it
    // cannot be had: the daemon has nothing to do then.
    bool Start();

    // One turn of the main loop: waits up to 1 second for datagrams and
    // relays them, then drops silent radars if the last check is at least
    // 10 seconds old.
    void Process();

    bool RadarFound(uint32_t RadarAddress, uint32_t DataAddress, uint16_t DataPort, uint32_t ControlAddress,
                    uint16_t ControlPort) override;

    // Drops every radar last heard c_RadarTimeoutMs or more before Now.
    void DropStaleRadars(uint32_t Now);

    // Milliseconds since the process was constructed.
    uint32_t GetTimeMs();

private:
    struct BridgeEntry
    {
        uint32_t RadarAddress = 0;
        std::unique_ptr<CBridge> pBridge;
        std::unique_ptr<IMessageActor> pActor; // null when the process owns the actor
    };

    struct RadarRecord
    {
        uint32_t LastHeard = 0;
        // Order of discovery: of several radars sharing a receiving socket,
        // the one found last handles it.
        uint32_t Sequence = 0;
        // The port the data bridge sends from on the wired side.
        uint16_t WiredDataPort = 0;
        std::vector<BridgeEntry> Bridges; // data bridge, then control bridge
    };

    // Where a new radar's data is received and where it is re-sent.
    struct DataEndpoints_t
    {
        IPEndpoint_t Receive; // on the wireless side
        IPEndpoint_t Wired;
    };

    // An announcement that could not be bridged, and why; kept to log each
    // failure once.
    struct Failure_t
    {
        uint32_t RadarAddress = 0;
        uint32_t DataAddress = 0;
        uint16_t DataPort = 0;
        uint32_t ControlAddress = 0;
        uint16_t ControlPort = 0;
        std::string Reason;
        bool SameAnnouncement(const Failure_t& Other) const;
    };

    DataEndpoints_t ChooseDataEndpoints(uint32_t RadarAddress, uint32_t DataAddress, uint16_t DataPort) const;
    bool BridgeNewRadar(uint32_t RadarAddress, uint32_t DataAddress, uint16_t DataPort, uint32_t ControlAddress,
                        uint16_t ControlPort, uint32_t Now);
    void RefuseForFullTable(uint32_t RadarAddress);
    // Why a radar with these endpoints cannot be bridged; empty if it can.
    std::string RefusalReason(const DataEndpoints_t& Data, uint16_t ControlPort) const;
    void ClaimSharedSockets();
    // Builds the data and then the control bridge into Bridges. On failure
    // Bridges is left empty and the reason returned; empty on success.
    std::string BuildBridges(uint32_t RadarAddress, const DataEndpoints_t& Data, const IPEndpoint_t& ControlRx,
                             const IPEndpoint_t& ControlTx, ISystemLog* pBridgeLog, std::vector<BridgeEntry>& Bridges);
    // Logs Failure unless it was logged before.
    void RememberFailure(const Failure_t& Failure, const IPEndpoint_t& DataReceive);
    void SendNotice(uint16_t WiredDataPort);

    IFDetails_t m_Wired;
    IFDetails_t m_Wireless;
    // Declared before every bridge, so that it outlives them all.
    std::unique_ptr<ISocketMaster> m_pSocketMaster;
    std::unique_ptr<IMonotonicClock> m_pClock;
    std::unique_ptr<ISystemLog> m_pLog;
    std::function<std::unique_ptr<CStationMonitor>(const std::string&)> m_MakeStationMonitor;
    std::unique_ptr<CKelvaraSystemDecoder> m_pKelvaraSysMsgs;
    std::vector<BridgeEntry> m_PermanentBridges;
    std::map<uint32_t, RadarRecord> m_Radars;
    std::vector<Failure_t> m_Failures;
    uint32_t m_NextSequence = 0;
    bool m_bTableFullLogged = false;
    uint16_t m_NotifyPort;
    int m_NoticeSocket = -1;
    uint32_t m_LastStaleCheck = 0;
    std::string m_StationFile;
};

#endif
