/*
 * Defines the manager store's tables as constants: the named object rows, the store's plain copy
 * of them made at compile time, the two defaults and the carry-over list. IsBlankValue tests a
 * value against those same defaults, and ObjectTable and DefaultsTable hand the arrays, with their
 * byte sizes, to the store's creation.
 */
#include "ManagerDataStore.h"

#include <algorithm>
#include <cstring>

namespace ManagerDataStore
{
namespace
{
using DataStore::c_DeviceID_NonPersistent;
using DataStore::c_StorageLocation_Automatic;
using DataStore::e_Storage_NonPersistent;
using DataStore::e_Storage_Protected;
using DataStore::e_Storage_Unprotected;

// The bytes the two protected objects hold by default; c_Defaults points at them, and IsBlankValue
// compares against them.
const uint8_t c_Default_20000001 = 6;
const uint8_t c_Default_20000002 = 1;
} // namespace

// The order fixes the automatic placements and the table's checksum.
constexpr ManagerObject_T c_ManagerObjects[c_ObjectCount] = {
    {nullptr, {0x28000001, 1, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x01}}},
    {nullptr, {0x28000002, 1, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x02}}},
    {nullptr, {0x28000003, 1, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x03}}},
    {nullptr, {0x28000004, 1, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x04}}},
    {nullptr, {0x28000005, 1, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x08}}},
    {nullptr, {0x28000006, 1, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x09}}},
    {nullptr, {0x28000007, 1, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x0A}}},
    {"serial1", {c_Object_SerialType1, c_SerialNumberBytes, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x10}}},
    {"tla-serial", {c_Object_TLASerial, c_SerialNumberBytes, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x20}}},
    {nullptr, {0x28000010, 8, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x30}}},
    {nullptr, {0x2800000A, 16, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x40}}},
    {nullptr, {0x2800000B, 16, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x50}}},
    {nullptr, {0x2800000C, 16, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x60}}},
    {"mac1", {c_Object_MACType1, c_MACAddressBytes, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x70}}},
    {"mac2", {c_Object_MACType2, c_MACAddressBytes, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x76}}},
    {"psu-serial", {c_Object_PSUSerial, c_SerialNumberBytes, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x7C}}},
    {"lan", {c_Object_LanSettings, c_LanSettingsBytes, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x84}}},
    {nullptr, {0x28000064, 4, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0xF0}}},
    {nullptr, {0x20000001, 1, 1, {e_Storage_Protected, c_NVMDeviceID, c_StorageLocation_Automatic}}},
    {nullptr, {0x20000002, 1, 1, {e_Storage_Protected, c_NVMDeviceID, c_StorageLocation_Automatic}}},
    {nullptr, {0x10000001, 1, 1, {e_Storage_NonPersistent, c_DeviceID_NonPersistent, c_StorageLocation_Automatic}}},
    {nullptr, {0x10000002, 1, 1, {e_Storage_NonPersistent, c_DeviceID_NonPersistent, c_StorageLocation_Automatic}}},
    {nullptr, {0x10000003, 144, 1, {e_Storage_NonPersistent, c_DeviceID_NonPersistent, c_StorageLocation_Automatic}}},
};

namespace
{
// The store takes its table as packed DataObject_T rows; this copy is made
// by the compiler, so it exists before any constructor runs.
struct StoreRows_T
{
    DataStore::DataObject_T Rows[c_ObjectCount];
};

constexpr StoreRows_T StoreRowsOf(const ManagerObject_T (&Table)[c_ObjectCount])
{
    // Value-initialized so that it is valid in a constant expression; every row is then
    // overwritten in table order.
    StoreRows_T Result{};
    for (size_t i = 0; i < c_ObjectCount; ++i)
        Result.Rows[i] = Table[i].Object;
    return Result;
}

constexpr StoreRows_T c_StoreRows = StoreRowsOf(c_ManagerObjects);
} // namespace

// The unprotected rows have fixed, non-overlapping locations: mac1 at 0x70 takes 6 bytes and mac2
// starts at 0x76, and psu-serial at 0x7C takes 8 bytes and lan starts at 0x84. The store places
// the other rows.
const DataStore::DataObject_T (&c_Objects)[c_ObjectCount] = c_StoreRows.Rows;

// Each row holds the object id, index 0, a pointer to the default's bytes and its size of 1.
const DataStore::Default_T c_Defaults[c_DefaultCount] = {
    {0x20000001, 0, &c_Default_20000001, 1},
    {0x20000002, 0, &c_Default_20000002, 1},
};

// Of the nine ids, serial1 and the LAN settings are not among those copied.
const uint32_t c_CarryOverObjects[c_CarryOverCount] = {
    0x28000003,        0x28000006,        c_Object_TLASerial, 0x28000010, c_Object_PSUSerial,
    c_Object_MACType1, c_Object_MACType2, 0x20000001,         0x20000002,
};

// An object with a default at index 0 is blank only when its value matches that default in size
// and bytes, so an erased 0x20000001 is not blank. Any other object is blank when every byte is
// 0xFF, which a size of 0 always satisfies.
bool IsBlankValue(uint32_t ObjectId, const uint8_t* pData, size_t SizeBytes)
{
    for (const DataStore::Default_T& Default : c_Defaults)
        if (Default.ObjectID == ObjectId && Default.Index == 0)
            return Default.SizeBytes == SizeBytes && std::memcmp(Default.pData, pData, SizeBytes) == 0;
    return std::all_of(pData, pData + SizeBytes, [](uint8_t Byte) { return Byte == 0xFF; });
}

DataStore::ConstPointer_T ObjectTable()
{
    // sizeof on the array reference gives the size of all 23 rows, not the size of a pointer.
    return {c_Objects, sizeof c_Objects};
}

DataStore::ConstPointer_T DefaultsTable()
{
    return {c_Defaults, sizeof c_Defaults};
}
} // namespace ManagerDataStore
