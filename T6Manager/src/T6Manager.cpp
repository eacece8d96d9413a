#include "T6Manager.h"

#include "ICfgManager.h"
#include "IDataStore.h"
#include "II2CDrv.h"
#include "IShell.h"
#include "ISystemLog.h"
#include "KelvaraMessages.h"
#include "ManagerDataStore.h"
#include "NodeId.h"
#include "T6ManagerConstants.h"
#include "VexAssert.h"

#include <cstring>
#include <utility>

using namespace T6Constants;

namespace
{
// Announcements are never closer together than this.
constexpr int64_t c_BroadcastIntervalMs = 901;

// Whole milliseconds from Earlier to Later (truncated toward zero), taken
// from the difference in microseconds so that a span across a second
// boundary is not rounded up. Wide enough that no clock setting can wrap it.
int64_t MillisecondsBetween(const TimeOfDay_t& Earlier, const TimeOfDay_t& Later)
{
    return ((Later.Seconds - Earlier.Seconds) * 1000000 + (Later.Microseconds - Earlier.Microseconds)) / 1000;
}

// The sensor's 14-bit value sits in the upper bits of its two bytes, first
// byte high. The product is taken in single precision: the reported figures
// depend on it.
uint32_t ScaleSensorValue(uint8_t High, uint8_t Low)
{
    const uint16_t Raw = static_cast<uint16_t>((High << 8) | Low);
    const float Scale = 34.753853f;
    const float Value = static_cast<float>(Raw >> 2) * Scale;
    return static_cast<uint32_t>(Value);
}
} // namespace

CT6Manager::CT6Manager(IFDetails_t IFDetails, uint32_t NodeId, Options_t& Options, ICfgManager* pCfgMgr, II2CDrv* pI2c,
                       std::unique_ptr<ISocketMaster> pSocketMaster, std::unique_ptr<ITimeOfDayClock> pClock,
                       const std::string& FileRoot)
    : m_IFDetails(IFDetails), m_Verbose(Options.Verbose), m_pSocketMaster(std::move(pSocketMaster)), m_TxSocket(-1),
      m_CtrlSocket(-1), m_NodeId(NodeId), m_Heard(false), m_SensorReading(0xBAD0BAD0), m_pOptions(&Options),
      m_pCfgMgr(pCfgMgr), m_pI2c(pI2c), m_bAnnounced(false), m_pClock(std::move(pClock)), m_FileRoot(FileRoot)
{
    if (m_pCfgMgr == nullptr)
        VexAssertFailed("pCfgMgr", "src/T6Manager", __LINE__);
    VEX_ASSERT(m_pSocketMaster, "src/T6Manager");
    VEX_ASSERT(m_pClock, "src/T6Manager");
    _Log()->Log(ISystemLog::e_Log_Info, "CT6Manager Started");
}

CT6Manager::~CT6Manager()
{
    // The socket master is deleted only once this object has ended: it must
    // not hand it a datagram in between.
    m_pSocketMaster->Deregister(this);
}

void CT6Manager::Initialise()
{
    const uint32_t Roles = ISocketMaster::e_Socket_Tx | ISocketMaster::e_Socket_Rx;
    m_TxSocket = m_pSocketMaster->GetUDPSocket(m_IFDetails, IPEndpoint_t{m_IFDetails.Address, 0},
                                               ISocketMaster::e_Socket_Tx, nullptr);
    m_CtrlSocket =
        m_pSocketMaster->GetUDPSocket(m_IFDetails, IPEndpoint_t{m_IFDetails.Address, c_ControlPort}, Roles, this);

    char Serial[ManagerDataStore::c_SerialNumberBytes + 1] = {};
    if (_Store()->Read(ManagerDataStore::c_Object_TLASerial, Serial, ManagerDataStore::c_SerialNumberBytes, 0) !=
        DataStore::e_Result_Success)
    {
        _Log()->Log(ISystemLog::e_Log_Info, "Datastore Retrieve Failed");
    }
    else
    {
        _Log()->Log(ISystemLog::e_Log_Info, "TLA SN: %s", Serial);
        if (m_pCfgMgr->IsSerialValid(Serial, std::strlen(Serial)))
            m_NodeId = ComputeNodeId(c_PartNumber, Serial);
        else
            _Log()->Log(ISystemLog::e_Log_Info, "TLS SN Not Valid");
    }
    _Log()->Log(ISystemLog::e_Log_Info, "Node ID is 0x%08x", m_NodeId);

    RunPostUpdateActions();
    m_pCfgMgr->StartBridge();
}

void CT6Manager::Poll()
{
    m_pSocketMaster->ProcessSockets(1);
    _Store()->Process();

    const TimeOfDay_t Now = m_pClock->Now();
    const int64_t Elapsed = MillisecondsBetween(m_LastBroadcast, Now);
    // A clock set backwards would otherwise hold the announcements back until
    // it caught up again.
    if (!m_bAnnounced || Elapsed >= c_BroadcastIntervalMs || Elapsed < 0)
    {
        _Broadcast(Now);
        m_LastBroadcast = Now;
        m_bAnnounced = true;
    }
}

void CT6Manager::_Broadcast(const TimeOfDay_t& Now)
{
    m_SensorReading = _ReadSensor();

    CKelvaraMsg<ServiceInfo_t> Service;
    Service.Body().SetNodeId(m_NodeId);
    Service.Body().SetServiceType(c_ServiceType);
    Service.Body().SetWord12(3);
    Service.Body().SetWord14(100);
    Service.Body().SetWord16(0x0806);
    Service.Body().SetWord18(16);
    Service.Body().SetDataAddress(c_DataEndpoint.Address);
    Service.Body().SetDataPort(c_DataEndpoint.Port);
    Service.Body().SetControlAddress(m_IFDetails.Address);
    Service.Body().SetControlPort(c_ControlPort);
    Service.SetValid(true);
    _Send(m_TxSocket, Service, c_AnnounceEndpoint);

    CKelvaraMsg<UnitInfo_t> Unit;
    Unit.Body().SetModelCode(c_ModelCode);
    Unit.Body().SetNodeId(m_NodeId);
    Unit.Body().SetWord12(116);
    Unit.Body().SetUnitAddress(m_IFDetails.Address);
    Unit.Body().SetUnitName(c_UnitName);
    Unit.Body().SetWord52(2);
    Unit.Body().SetWord54(0);
    Unit.SetValid(true);
    _Send(m_TxSocket, Unit, c_AnnounceEndpoint);

    UnitInfoV2::Message_t UnitV2;
    UnitInfoV2::Initialise(UnitV2, c_UnitName);
    UnitV2.WriteU32(UnitInfoV2::c_ModelCodeOffset, c_ModelCode);
    UnitV2.WriteU32(UnitInfoV2::c_NodeIdOffset, m_NodeId);
    UnitV2.WriteU32(UnitInfoV2::c_Word12Offset, 116);
    UnitV2.WriteU32(UnitInfoV2::c_UnitAddressOffset, m_IFDetails.Address);
    UnitV2.WriteU32(UnitInfoV2::c_Word56Offset, 62);
    UnitInfoV2::SetAddressRecord(UnitV2, m_IFDetails.Address, c_ControlPort);
    UnitV2.SetValid(true);
    _Send(m_TxSocket, UnitV2, c_AnnounceEndpoint);

    uint32_t SinceHeardMs = T6StatusMessage::c_NeverHeard;
    if (m_Heard)
    {
        // Held below the "never heard" value, and at 0 when the clock was set
        // back past the arrival, so that a late radar is never reported as
        // heard recently or not at all.
        const int64_t Since = MillisecondsBetween(m_HeardTime, Now);
        if (Since < 0)
            SinceHeardMs = 0;
        else if (Since >= static_cast<int64_t>(T6StatusMessage::c_NeverHeard))
            SinceHeardMs = T6StatusMessage::c_NeverHeard - 1;
        else
            SinceHeardMs = static_cast<uint32_t>(Since);
    }
    CKelvaraMsg<T6StatusMessage> Status;
    Status.Body().SetWord4(1);
    Status.Body().SetWord8(16);
    Status.Body().SetWord12(62);
    Status.Body().SetSensorReading(m_SensorReading);
    Status.Body().SetSinceHeardMs(SinceHeardMs);
    Status.SetValid(true);
    _Send(m_CtrlSocket, Status, c_DataEndpoint);
}

uint32_t CT6Manager::_ReadSensor()
{
    uint8_t Bytes[2] = {};
    if (m_pI2c == nullptr || m_pI2c->Read(c_SensorAddress, Bytes, sizeof Bytes) != II2CDrv::e_I2C_Success)
        return T6StatusMessage::c_NoReading;
    return ScaleSensorValue(Bytes[0], Bytes[1]);
}

void CT6Manager::SendUpdateStatus(uint32_t Status)
{
    CKelvaraMsg<SystemUpdateStatus_t> Message;
    Message.Body().SetNodeId(m_NodeId);
    Message.Body().SetStatus(Status);
    Message.SetValid(true);
    _Send(m_TxSocket, Message, c_AnnounceEndpoint);
}

bool CT6Manager::_Send(int Socket, const IKelvaraMessage& Message, const IPEndpoint_t& To)
{
    return SendKelvaraMessage(*m_pSocketMaster, Socket, Message, To);
}

DataStore::IDataStore* CT6Manager::_Store()
{
    return m_pCfgMgr->GetDataStore();
}

IShell* CT6Manager::_Shell()
{
    return m_pCfgMgr->GetShell();
}

ISystemLog* CT6Manager::_Log()
{
    return m_pCfgMgr->GetLog();
}
