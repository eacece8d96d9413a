#ifndef COMMON_DATASTORE_STOREPROVIDER_H
#define COMMON_DATASTORE_STOREPROVIDER_H

#include "DataStore.h"

namespace DataStore
{
// Keeps the bytes of the objects placed in one device (or in RAM). Every
// provider applies these rules to Read and Write: the object's
// ObjectLocation.DeviceID must be the provider's, else e_Result_WrongDevice;
// Index must be below NumElements and the element must lie wholly inside the
// provider's region for the object's storage type, else e_Result_Failure.
class CDataStore::IStoreProvider
{
public:
    virtual ~IStoreProvider() = default;

    // Copies the element into the provider's cache. SizeBytes must equal
    // ElementSizeBytes. pOutcome may be null; else it receives 1 when the
    // stored bytes already equalled pData (nothing is marked for writing) and
    // 2 when they changed. The outcome is set only on e_Result_Success.
    virtual Result_T Write(const DataObject_T& Object, const void* pData, size_t SizeBytes, uint32_t Index,
                           uint32_t* pOutcome) = 0;

    // Copies exactly ElementSizeBytes bytes into pBuffer, which must hold at
    // least that many.
    virtual Result_T Read(const DataObject_T& Object, void* pBuffer, size_t BufferSizeBytes, uint32_t Index) = 0;

    // Size in bytes of the region that holds objects of this Storage_T value,
    // 0 for a storage type the provider does not hold.
    virtual size_t GetSize(uint32_t Storage) = 0;

    // Never e_State_Busy.
    virtual State_T GetState() = 0;

    // Writes pending changes; e_Result_DeviceDead once the device failed.
    virtual Result_T Process() = 0;

    // The layout version and object table CRC stored with the data.
    virtual uint16_t GetVersion() = 0;
    virtual uint16_t GetObjectTableCRC() = 0;

    // Replace the stored values; a device provider writes them at its next
    // Process.
    virtual void SetVersion(uint16_t Version) = 0;
    virtual void SetObjectTableCRC(uint16_t ObjectTableCRC) = 0;
};
} // namespace DataStore

#endif
