#ifndef COMMON_DATASTORE_IDATASTORE_H
#define COMMON_DATASTORE_IDATASTORE_H

#include "DataStoreTypes.h"

namespace DataStore
{
// Typed data objects addressed by a 32-bit id, each a run of fixed-size
// elements; callers always read or write one whole element. Writes change
// only RAM; Process moves the changes to the devices.
class IDataStore
{
public:
    virtual ~IDataStore() = default;

    // Writes element Index of ObjectID. SizeBytes must equal the object's
    // element size and Index be below its element count, else
    // e_Result_Failure and nothing changes; an unknown id or a null pData is
    // e_Result_Failure too. A provider whose device failed answers
    // e_Result_DeviceDead.
    virtual Result_T Write(uint32_t ObjectID, const void* pData, size_t SizeBytes, uint32_t Index) = 0;

    // Copies element Index of ObjectID into pBuffer: exactly the element size,
    // the rest of a larger buffer is left untouched. A buffer smaller than
    // the element, an index out of range, an unknown id or a null pBuffer
    // give e_Result_Failure.
    virtual Result_T Read(uint32_t ObjectID, void* pBuffer, size_t BufferSizeBytes, uint32_t Index) = 0;

    // Lets every provider write its pending changes. e_Result_Success when
    // every provider reported success, else e_Result_Failure. A device that
    // refuses writes is not a failure here: the provider retries on every
    // later call.
    virtual Result_T Process() = 0;

    // Writes every default again, whatever the objects hold; the next Process
    // stores them. Always e_Result_Success.
    virtual Result_T RestoreDefaults() = 0;

    // The providers' states folded into one; e_State_Busy from inside Process.
    virtual State_T GetState() = 0;

    // Element size of ObjectID, 0 for an id not in the table.
    virtual size_t GetObjectSize(uint32_t ObjectID) = 0;

    // Element count of ObjectID, 0 for an id not in the table.
    virtual uint32_t GetObjectCount(uint32_t ObjectID) = 0;
};

// Checks the three tables and builds a store on them; the caller owns the
// result. The object table is copied; the device table is read only here;
// the defaults table and the bytes it points to must outlive the store.
// Every device is loaded, repaired or initialised before this returns.
IDataStore* CreateIDataStore(NVMPackedVersionNumber_T Version, ConstPointer_T DataObjectsTable,
                             ConstPointer_T NVMDeviceTable, ConstPointer_T Defaults);
} // namespace DataStore

#endif
