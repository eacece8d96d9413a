#ifndef T6MANAGER_MANAGERDATASTORE_H
#define T6MANAGER_MANAGERDATASTORE_H

#include "DataStoreTypes.h"

#include <cstddef>
#include <cstdint>

// The manager's data store: its one device, its objects and their defaults.
// Every id and size of an object is defined here and nowhere else.
//
// Changing a row of the object table changes the placement of the objects
// and the table's checksum (0xA59F for these rows), which makes every unit
// write its defaults again at its next start.
namespace ManagerDataStore
{
constexpr DataStore::NVMPackedVersionNumber_T c_DataStoreVersion = 1;
constexpr DataStore::DeviceID_T c_NVMDeviceID = 0x20000000;
constexpr uint32_t c_NVMDeviceSizeBytes = 8192;
constexpr uint32_t c_UnprotectedSizeBytes = 256;
constexpr uint16_t c_EEPROMI2CAddress = 0x50;

// Objects with a meaning in the manager. Serial numbers are decimal digits
// without terminator, MAC addresses 6 bytes; the LAN settings are the IPv4
// address then the netmask, first octet first. Never-written objects read as
// 0xFF bytes.
constexpr uint32_t c_Object_SerialType1 = 0x28000008;
constexpr uint32_t c_Object_TLASerial = 0x28000009;
constexpr uint32_t c_Object_MACType1 = 0x2800000D;
constexpr uint32_t c_Object_MACType2 = 0x2800000E;
constexpr uint32_t c_Object_PSUSerial = 0x2800000F;
constexpr uint32_t c_Object_LanSettings = 0x28000011;

constexpr size_t c_SerialNumberBytes = 8;
constexpr size_t c_MACAddressBytes = 6;
constexpr size_t c_LanSettingsBytes = 8;

// One row of the object table: the store's row and a short name by which
// tools may address the object ("tla-serial"). Only objects with a meaning in
// the manager have a name; the others have null and are addressed by id.
struct ManagerObject_T
{
    const char* pName;
    DataStore::DataObject_T Object;
};

constexpr size_t c_ObjectCount = 23;
extern const ManagerObject_T c_ManagerObjects[c_ObjectCount];
// The store's rows of c_ManagerObjects, in the same order.
extern const DataStore::DataObject_T (&c_Objects)[c_ObjectCount];

constexpr size_t c_DefaultCount = 2;
extern const DataStore::Default_T c_Defaults[c_DefaultCount];

// The objects that a unit's file image hands over to its EEPROM, in the
// order they are copied.
constexpr size_t c_CarryOverCount = 9;
extern const uint32_t c_CarryOverObjects[c_CarryOverCount];

// True when Size bytes at pData are what a newly formatted store holds for
// the object: its default, or erased bytes (0xFF) for an object without one.
// Such a value tells nothing about the unit.
bool IsBlankValue(uint32_t ObjectId, const uint8_t* pData, size_t SizeBytes);

// Views of the two tables for CreateIDataStore.
DataStore::ConstPointer_T ObjectTable();
DataStore::ConstPointer_T DefaultsTable();
} // namespace ManagerDataStore

#endif
