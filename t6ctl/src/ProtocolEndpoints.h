#ifndef T6CTL_PROTOCOLENDPOINTS_H
#define T6CTL_PROTOCOLENDPOINTS_H

#include "NetworkTypes.h"

#include <cstdint>

namespace T6Ctl
{
// Where modules and bridges announce themselves and report update progress.
constexpr IPEndpoint_t c_AnnouncementEndpoint = {0xE0000001, 5800};
// Where modules send their status and most replies.
constexpr IPEndpoint_t c_ModuleDataEndpoint = {0xE8000100, 5190};
// Where a module named by its address takes requests.
constexpr uint16_t c_ModuleControlPort = 5190;
// The service type a module announces; radars announce 40 or 42.
constexpr uint32_t c_ModuleServiceType = 41;

inline bool IsRadarServiceType(uint32_t ServiceType)
{
    return (ServiceType & ~2u) == 40;
}
} // namespace T6Ctl

#endif
