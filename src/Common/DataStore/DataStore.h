#ifndef COMMON_DATASTORE_DATASTORE_H
#define COMMON_DATASTORE_DATASTORE_H

#include "IDataStore.h"

#include <map>
#include <vector>

namespace DataStore
{
// The store: resolves ids to object rows and their providers, places the
// objects, decides when defaults are due and drives the providers. It holds
// no object bytes itself.
class CDataStore : public IDataStore
{
public:
    class IStoreProvider; // StoreProvider.h

    // Same arguments and contract as CreateIDataStore, which checks the table
    // sizes first.
    CDataStore(NVMPackedVersionNumber_T Version, ConstPointer_T DataObjectsTable, ConstPointer_T NVMDeviceTable,
               ConstPointer_T Defaults);
    ~CDataStore() override;

    CDataStore(const CDataStore&) = delete;
    CDataStore& operator=(const CDataStore&) = delete;

    Result_T Write(uint32_t ObjectID, const void* pData, size_t SizeBytes, uint32_t Index) override;
    Result_T Read(uint32_t ObjectID, void* pBuffer, size_t BufferSizeBytes, uint32_t Index) override;
    Result_T Process() override;
    Result_T RestoreDefaults() override;
    State_T GetState() override;
    size_t GetObjectSize(uint32_t ObjectID) override;
    uint32_t GetObjectCount(uint32_t ObjectID) override;

private:
    friend class CDataStoreTestPeer;

    void _CreateDeviceProviders(ConstPointer_T NVMDeviceTable);
    void _PlaceObjects(ConstPointer_T DataObjectsTable);
    bool _NeedsDefaults(IStoreProvider* pProvider) const;
    void _WriteDefaults(bool bOnlyWhereNeeded);
    const DataObject_T* _FindObject(uint32_t ObjectID) const;
    IStoreProvider* _FindProvider(DeviceID_T DeviceID) const;

    std::vector<DataObject_T> m_Objects;
    size_t m_NonPersistentSizeBytes;
    std::map<DeviceID_T, IStoreProvider*> m_StoreProviders;
    ConstPointer_T m_Defaults;
    NVMPackedVersionNumber_T m_Version;
    uint16_t m_ObjectTableCRC;
    bool m_bProcessing;
};
} // namespace DataStore

#endif
