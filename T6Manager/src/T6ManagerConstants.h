#ifndef T6MANAGER_T6MANAGERCONSTANTS_H
#define T6MANAGER_T6MANAGERCONSTANTS_H

#include "NetworkTypes.h"

#include <cstdint>

// The fixed endpoints and files of the manager's protocol engine, shared by
// its source files. Its data-store objects are in ManagerDataStore.h.
namespace T6Constants
{
// Announcements and update statuses.
constexpr IPEndpoint_t c_AnnounceEndpoint{0xE0000001, 5800}; // 224.0.0.1
// Status and most replies.
constexpr IPEndpoint_t c_DataEndpoint{0xE8000100, 5190}; // 232.0.1.0
constexpr uint16_t c_ControlPort = 5190;

constexpr const char* c_PartNumber = "M52816";
constexpr const char* c_UnitName = "Kelvara_T6";
// The values of the part-number row "M52816".
constexpr uint32_t c_ModelCode = 77;
constexpr uint32_t c_ServiceType = 41;

constexpr uint16_t c_SensorAddress = 77;

constexpr const char* c_ModeFile = "/etc/T6Manager.conf";
constexpr const char* c_UpdateMarker = "/etc/T6Updating";
} // namespace T6Constants

#endif
