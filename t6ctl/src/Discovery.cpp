/*
 * Turns announcement datagrams into the module and radar tables. Take dispatches on the message
 * id. A ServiceInfo_t adds or updates an entry. A UnitInfo_t only fills in the name and model of a
 * module already known. Modules are keyed by node id plus source address and radars by node id
 * plus relaying bridge, so one node id heard from two addresses makes two entries.
 */
#include "Discovery.h"

#include "KelvaraMessages.h"
#include "ProtocolEndpoints.h"

namespace T6Ctl
{
bool CDiscovery::Take(const Datagram_t& Datagram)
{
    uint32_t Id = 0;
    if (!ReadMessageId(Datagram, Id))
        return false;
    if (Id == c_MsgId_ServiceInfo)
        return TakeServiceInfo(Datagram);
    if (Id == c_MsgId_UnitInfo)
        return TakeUnitInfo(Datagram);
    return false;
}

bool CDiscovery::TakeServiceInfo(const Datagram_t& Datagram)
{
    // A short announcement would read as zero endpoints: only whole ones
    // count.
    if (Datagram.Data.size() != ServiceInfo_t::c_Size)
        return false;
    const CKelvaraMsg<ServiceInfo_t> Message(Datagram);
    if (!Message.IsValid())
        return false;
    const ServiceInfo_t& Body = Message.Body();
    const IPEndpoint_t Control{Body.GetControlAddress(), Body.GetControlPort()};
    const IPEndpoint_t Data{Body.GetDataAddress(), Body.GetDataPort()};
    // Module service types go to the module table. Of the rest, only radar service types are kept,
    // and anything else returns false.
    if (Body.GetServiceType() == c_ModuleServiceType)
    {
        for (auto& Module : m_Modules)
        {
            if (Module.NodeId == Body.GetNodeId() && Module.Address == Datagram.From.Address)
            {
                // Compared before overwriting, so a repeated identical announcement reports false.
                const bool bChanged = Module.Control != Control || Module.Data != Data;
                Module.Control = Control;
                Module.Data = Data;
                return bChanged;
            }
        }
        ModuleEntry_t Module;
        Module.NodeId = Body.GetNodeId();
        Module.Address = Datagram.From.Address;
        Module.Control = Control;
        Module.Data = Data;
        m_Modules.push_back(Module);
        return true;
    }
    if (!IsRadarServiceType(Body.GetServiceType()))
        return false;
    for (auto& Radar : m_Radars)
    {
        if (Radar.NodeId == Body.GetNodeId() && Radar.Bridge == Datagram.From.Address)
        {
            // A radar whose service type changed under the same node id and bridge counts as a
            // change, not as a new entry.
            const bool bChanged =
                Radar.Control != Control || Radar.Data != Data || Radar.ServiceType != Body.GetServiceType();
            Radar.Control = Control;
            Radar.Data = Data;
            Radar.ServiceType = Body.GetServiceType();
            return bChanged;
        }
    }
    RadarEntry_t Radar;
    Radar.NodeId = Body.GetNodeId();
    Radar.ServiceType = Body.GetServiceType();
    Radar.Bridge = Datagram.From.Address;
    Radar.Control = Control;
    Radar.Data = Data;
    m_Radars.push_back(Radar);
    return true;
}

bool CDiscovery::TakeUnitInfo(const Datagram_t& Datagram)
{
    if (Datagram.Data.size() != UnitInfo_t::c_Size)
        return false;
    const CKelvaraMsg<UnitInfo_t> Message(Datagram);
    if (!Message.IsValid())
        return false;
    // A UnitInfo_t heard before its module's ServiceInfo_t matches nothing and is dropped, so the
    // name stays empty until one arrives after it.
    for (auto& Module : m_Modules)
    {
        if (Module.NodeId == Message.Body().GetNodeId() && Module.Address == Datagram.From.Address)
        {
            const std::string Name = Message.Body().GetUnitName();
            const bool bChanged = Module.UnitName != Name || Module.ModelCode != Message.Body().GetModelCode();
            Module.UnitName = Name;
            Module.ModelCode = Message.Body().GetModelCode();
            return bChanged;
        }
    }
    return false;
}
} // namespace T6Ctl
