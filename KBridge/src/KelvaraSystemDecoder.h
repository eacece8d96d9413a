#ifndef KBRIDGE_KELVARASYSTEMDECODER_H
#define KBRIDGE_KELVARASYSTEMDECODER_H

#include "IMessageActor.h"
#include "IRadarRegistry.h"

#include <cstdint>
#include <map>

// What the displays are told about one radar.
struct RadarAddressing
{
    uint32_t ControlAddress = 0; // the bridge's wired address
    uint16_t ControlPort = 0;    // the radar's own control port
    uint32_t DataAddress = 0;    // where the bridge re-sends the radar's data on the wired side
    uint16_t DataPort = 0;
};

// The actor of the permanent bridge that carries the radars' system messages
// from the wireless to the wired network. Radar announcements (ServiceInfo_t
// with service type 40 or 42, exactly 36 bytes) are reported to the registry
// and, when the radar is bridged, rewritten to its addressing entry; an
// announcement of a radar that could not be bridged is not relayed. The
// address record of a UnitInfoV2 from a radar with an addressing entry is
// rewritten to the bridge's control endpoint. Everything else passes
// unchanged. Rewrites are in place: only the fields named change.
class CKelvaraSystemDecoder : public IMessageActor
{
public:
    // pRegistry must not be null and must outlive the decoder; not owned.
    explicit CKelvaraSystemDecoder(IRadarRegistry* pRegistry);

    void ProcessMessage(Datagram_t& Datagram) override;

    // The entry of RadarAddress, created all zero if there is none.
    RadarAddressing& Addressing(uint32_t RadarAddress);
    // Removes the entry of RadarAddress, if there is one: its UnitInfoV2 then
    // passes unchanged, and its announcements are not relayed.
    void ForgetAddressing(uint32_t RadarAddress);

private:
    void OnServiceInfo(Datagram_t& Datagram);
    void OnUnitInfoV2(Datagram_t& Datagram) const;

    IRadarRegistry* m_pRegistry;
    std::map<uint32_t, RadarAddressing> m_Addressing;
};

#endif
