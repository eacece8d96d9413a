#ifndef T6MANAGER_T6MANAGERCONSTANTS_H
#define T6MANAGER_T6MANAGERCONSTANTS_H

#include "NetworkTypes.h"

#include <cstddef>
#include <cstdint>

// The fixed endpoints, data-store objects and files of the manager's protocol
// engine, shared by its source files.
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

constexpr uint32_t c_Object_Serial1 = 0x28000008;
constexpr uint32_t c_Object_SerialTLA = 0x28000009;
constexpr uint32_t c_Object_SerialPSU = 0x2800000F;
constexpr uint32_t c_Object_Mac1 = 0x2800000D;
constexpr uint32_t c_Object_Mac2 = 0x2800000E;
constexpr uint32_t c_Object_LanSettings = 0x28000011;
constexpr size_t c_SerialSize = 8;
constexpr size_t c_MacSize = 6;

constexpr const char* c_ModeFile = "/etc/T6Manager.conf";
constexpr const char* c_UpdateMarker = "/etc/T6Updating";
} // namespace T6Constants

#endif
