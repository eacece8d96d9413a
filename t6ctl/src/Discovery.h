#ifndef T6CTL_DISCOVERY_H
#define T6CTL_DISCOVERY_H

#include "NetworkTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace T6Ctl
{
// A module as its announcements describe it.
struct ModuleEntry_t
{
    uint32_t NodeId = 0;
    uint32_t Address = 0; // the announcements' source
    IPEndpoint_t Control;
    IPEndpoint_t Data;
    std::string UnitName; // empty until its UnitInfo_t was heard
    uint32_t ModelCode = 0;
};

// A radar as a bridge relays its announcement to the wired side.
struct RadarEntry_t
{
    uint32_t NodeId = 0;
    uint32_t ServiceType = 0;
    uint32_t Bridge = 0; // the relaying bridge's address
    IPEndpoint_t Control;
    IPEndpoint_t Data;
};

// The table of modules and relayed radars built from announcements. Entries
// are never removed; a later announcement updates its entry.
class CDiscovery
{
public:
    // Takes one datagram of the announcement group. True when it added an
    // entry or changed one; anything that is not a well-formed announcement
    // is ignored.
    bool Take(const Datagram_t& Datagram);

    const std::vector<ModuleEntry_t>& Modules() const { return m_Modules; }
    const std::vector<RadarEntry_t>& Radars() const { return m_Radars; }

private:
    bool TakeServiceInfo(const Datagram_t& Datagram);
    bool TakeUnitInfo(const Datagram_t& Datagram);

    std::vector<ModuleEntry_t> m_Modules;
    std::vector<RadarEntry_t> m_Radars;
};
} // namespace T6Ctl

#endif
