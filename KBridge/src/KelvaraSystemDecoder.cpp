/*
 * Watches the system messages coming from the wireless side and reports each radar announcement to
 * the registry. An announcement is relayed only when RadarFound returns true and its source has an
 * addressing entry afterward; it is then rewritten to that entry. A UnitInfoV2 from a source with
 * an entry gets its address record rewritten. Entries are kept by source address.
 */
#include "KelvaraSystemDecoder.h"

#include "AnnouncementMessages.h"
#include "CKelvaraMsg.h"
#include "KelvaraMessageIds.h"
#include "UnitInfoV2.h"
#include "VexAssert.h"

#include <cstring>

namespace
{
const char* const c_Source = "src/KelvaraSystemDecoder";

// Radars announce service type 40 or 42; the module itself announces 41.
bool IsRadarService(uint32_t ServiceType)
{
    // Clearing bit 1 turns 42 into 40 and leaves 40 as 40, so both match. 41 stays 41 and 43
    // becomes 41, so neither matches.
    return (ServiceType & ~2u) == 40;
}
} // namespace

CKelvaraSystemDecoder::CKelvaraSystemDecoder(IRadarRegistry* pRegistry) : m_pRegistry(pRegistry)
{
    VEX_ASSERT(m_pRegistry, c_Source);
}

void CKelvaraSystemDecoder::ProcessMessage(Datagram_t& Datagram)
{
    uint32_t Id = 0;
    if (!ReadMessageId(Datagram, Id))
    {
        return;
    }
    if (Id == c_MsgId_ServiceInfo)
    {
        OnServiceInfo(Datagram);
    }
    else if (Id == c_MsgId_UnitInfoV2)
    {
        OnUnitInfoV2(Datagram);
    }
}

RadarAddressing& CKelvaraSystemDecoder::Addressing(uint32_t RadarAddress)
{
    // std::map never moves its elements on insertion, so this reference stays valid until
    // ForgetAddressing erases the entry.
    return m_Addressing[RadarAddress];
}

void CKelvaraSystemDecoder::ForgetAddressing(uint32_t RadarAddress)
{
    m_Addressing.erase(RadarAddress);
}

void CKelvaraSystemDecoder::OnServiceInfo(Datagram_t& Datagram)
{
    if (Datagram.Data.size() != ServiceInfo_t::c_Size)
    {
        return;
    }
    CKelvaraMsg<ServiceInfo_t> Announcement(Datagram);
    ServiceInfo_t& Body = Announcement.Body();
    if (!IsRadarService(Body.GetServiceType()))
    {
        return;
    }

    const uint32_t Radar = Datagram.From.Address;
    // The entry is looked up only after this call. An entry that the registry creates or erases
    // during the call is therefore what decides.
    const bool bBridged = m_pRegistry->RadarFound(Radar, Body.GetDataAddress(), Body.GetDataPort(),
                                                  Body.GetControlAddress(), Body.GetControlPort());
    const auto Entry = m_Addressing.find(Radar);
    if (!bBridged || Entry == m_Addressing.end())
    {
        // The displays must not be sent to endpoints that no bridge serves.
        Datagram.Valid = false;
        return;
    }

    const RadarAddressing& Addressing = Entry->second;
    Body.SetDataAddress(Addressing.DataAddress);
    Body.SetDataPort(Addressing.DataPort);
    Body.SetControlAddress(Addressing.ControlAddress);
    Body.SetControlPort(Addressing.ControlPort);
    // The new fields are in Announcement's copy. This writes them back over the datagram, whose
    // size the first check fixed at ServiceInfo_t::c_Size.
    std::memcpy(Datagram.Data.data(), Announcement.GetData(), ServiceInfo_t::c_Size);
}

void CKelvaraSystemDecoder::OnUnitInfoV2(Datagram_t& Datagram) const
{
    const auto Entry = m_Addressing.find(Datagram.From.Address);
    if (Entry == m_Addressing.end())
    {
        return;
    }
    // Entries are only read here; a radar without one never gains one in this path.
    UnitInfoV2::RewriteAddressRecord(Datagram.Data, Entry->second.ControlAddress, Entry->second.ControlPort);
}
