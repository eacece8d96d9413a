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

const uint8_t c_Default_20000001 = 6;
const uint8_t c_Default_20000002 = 1;
} // namespace

// The order fixes the automatic placements and the table's checksum.
const DataStore::DataObject_T c_Objects[c_ObjectCount] = {
    {0x28000001, 1, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x01}},
    {0x28000002, 1, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x02}},
    {0x28000003, 1, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x03}},
    {0x28000004, 1, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x04}},
    {0x28000005, 1, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x08}},
    {0x28000006, 1, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x09}},
    {0x28000007, 1, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x0A}},
    {c_Object_SerialType1, 8, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x10}},
    {c_Object_TLASerial, 8, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x20}},
    {0x28000010, 8, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x30}},
    {0x2800000A, 16, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x40}},
    {0x2800000B, 16, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x50}},
    {0x2800000C, 16, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x60}},
    {c_Object_MACType1, 6, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x70}},
    {c_Object_MACType2, 6, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x76}},
    {c_Object_PSUSerial, 8, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x7C}},
    {c_Object_LanSettings, 8, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0x84}},
    {0x28000064, 4, 1, {e_Storage_Unprotected, c_NVMDeviceID, 0xF0}},
    {0x20000001, 1, 1, {e_Storage_Protected, c_NVMDeviceID, c_StorageLocation_Automatic}},
    {0x20000002, 1, 1, {e_Storage_Protected, c_NVMDeviceID, c_StorageLocation_Automatic}},
    {0x10000001, 1, 1, {e_Storage_NonPersistent, c_DeviceID_NonPersistent, c_StorageLocation_Automatic}},
    {0x10000002, 1, 1, {e_Storage_NonPersistent, c_DeviceID_NonPersistent, c_StorageLocation_Automatic}},
    {0x10000003, 144, 1, {e_Storage_NonPersistent, c_DeviceID_NonPersistent, c_StorageLocation_Automatic}},
};

const DataStore::Default_T c_Defaults[c_DefaultCount] = {
    {0x20000001, 0, &c_Default_20000001, 1},
    {0x20000002, 0, &c_Default_20000002, 1},
};

const uint32_t c_CarryOverObjects[c_CarryOverCount] = {
    0x28000003,        0x28000006,        c_Object_TLASerial,
    0x28000010,        c_Object_PSUSerial, c_Object_MACType1,
    c_Object_MACType2, 0x20000001,        0x20000002,
};

bool IsBlankValue(uint32_t ObjectId, const uint8_t* pData, size_t SizeBytes)
{
    for (const DataStore::Default_T& Default : c_Defaults)
        if (Default.ObjectID == ObjectId && Default.Index == 0)
            return Default.SizeBytes == SizeBytes && std::memcmp(Default.pData, pData, SizeBytes) == 0;
    return std::all_of(pData, pData + SizeBytes, [](uint8_t Byte) { return Byte == 0xFF; });
}

DataStore::ConstPointer_T ObjectTable()
{
    return {c_Objects, sizeof c_Objects};
}

DataStore::ConstPointer_T DefaultsTable()
{
    return {c_Defaults, sizeof c_Defaults};
}
} // namespace ManagerDataStore
