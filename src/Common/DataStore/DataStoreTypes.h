#ifndef COMMON_DATASTORE_DATASTORETYPES_H
#define COMMON_DATASTORE_DATASTORETYPES_H

#include <cstddef>
#include <cstdint>

class INVMDevice;

namespace DataStore
{
typedef uint32_t DeviceID_T;

// Version of the stored data layout; compared for equality only.
typedef uint16_t NVMPackedVersionNumber_T;

// The provider of the volatile objects always has this id.
constexpr DeviceID_T c_DeviceID_NonPersistent = 0xFFFFFFFF;

// A Location that asks the core to place the object.
constexpr uint32_t c_StorageLocation_Automatic = 0xFFFFFFFF;

// Read-only view of a table the caller owns.
struct ConstPointer_T
{
    const void* pBuffer;
    size_t BufferSizeBytes;
};

// Values of ObjectLocation_T::Storage.
enum Storage_T : uint32_t
{
    e_Storage_NonPersistent = 0, // RAM provider
    e_Storage_Protected = 1,     // protected region of a device, placed by the core
    e_Storage_Unprotected = 2    // unprotected region of a device, at a fixed Location
};

struct ObjectLocation_T
{
    uint32_t Storage;    // a Storage_T value
    DeviceID_T DeviceID; // c_DeviceID_NonPersistent for volatile objects
    uint32_t Location;   // offset of element 0 in its region, or c_StorageLocation_Automatic
};

// One row of the object table. An object is NumElements elements of
// ElementSizeBytes each; element i lies at Location + i * ElementSizeBytes.
struct DataObject_T
{
    uint32_t ObjectID;
    uint32_t ElementSizeBytes;
    uint32_t NumElements;
    ObjectLocation_T ObjectLocation;
};

// One row of the device table. The device is not owned by the store and is
// used for the store's whole life.
struct NVMDevice_T
{
    DeviceID_T DeviceID;
    INVMDevice* pDevice;
    uint32_t DeviceSizeBytes;
    uint32_t UnprotectedRegionSizeBytes;
};

// One row of the defaults table: SizeBytes bytes at pData are the default of
// element Index of ObjectID. The store keeps pointing at the table and at the
// bytes for its whole life.
struct Default_T
{
    uint32_t ObjectID;
    uint32_t Index;
    const void* pData;
    uint32_t SizeBytes;
};

// Result of every store operation; 0 is never returned.
enum Result_T : uint32_t
{
    e_Result_Success = 1,
    e_Result_Failure = 2,     // unknown id, no provider, wrong size, index or bound, wrong storage type
    e_Result_WrongDevice = 3, // the object belongs to another provider
    e_Result_DeviceDead = 4   // the provider's device failed
};

// State of a provider and of the whole store.
enum State_T : uint32_t
{
    e_State_Uninitialised = 0, // nothing loaded
    e_State_Valid = 1,         // loaded, nothing pending
    e_State_Dirty = 2,         // changes not yet written to the device
    e_State_Invalid = 3,       // storage blank or corrupt: defaults needed
    e_State_Busy = 4,          // the store is inside Process (never reported by a provider)
    e_State_Dead = 5           // the device failed
};
} // namespace DataStore

#endif
