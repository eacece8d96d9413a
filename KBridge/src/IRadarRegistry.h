#ifndef KBRIDGE_IRADARREGISTRY_H
#define KBRIDGE_IRADARREGISTRY_H

#include <cstdint>

// What the system decoder tells about the radars it hears announce
// themselves. Addresses are host-order numbers (most significant byte = first
// octet).
class IRadarRegistry
{
public:
    virtual ~IRadarRegistry() = default;

    // One accepted announcement from RadarAddress (the datagram's source)
    // with the data and control endpoints it names. True when the radar is
    // bridged (already, or from now on): its announcement may then be
    // relayed with its addressing entry. False when it could not be bridged;
    // nothing is relayed for it and a later announcement tries again.
    virtual bool RadarFound(uint32_t RadarAddress, uint32_t DataAddress, uint16_t DataPort, uint32_t ControlAddress,
                            uint16_t ControlPort) = 0;
};

#endif
