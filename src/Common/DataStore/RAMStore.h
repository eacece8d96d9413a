#ifndef COMMON_DATASTORE_RAMSTORE_H
#define COMMON_DATASTORE_RAMSTORE_H

#include "StoreProvider.h"

#include <memory>

namespace DataStore
{
// Provider of the e_Storage_NonPersistent objects: one block of RAM, filled
// with 0xFF at construction, nothing survives a restart. It reports
// e_State_Invalid (version 0) until its first Process, so the core always
// writes the defaults of volatile objects, and e_State_Valid from then on:
// it never has anything to write back.
class CRAMStore : public CDataStore::IStoreProvider
{
public:
    CRAMStore(DeviceID_T DeviceID, size_t SizeBytes);

    Result_T Write(const DataObject_T& Object, const void* pData, size_t SizeBytes, uint32_t Index,
                   uint32_t* pOutcome) override;
    Result_T Read(const DataObject_T& Object, void* pBuffer, size_t BufferSizeBytes, uint32_t Index) override;
    size_t GetSize(uint32_t Storage) override;
    State_T GetState() override;
    Result_T Process() override;
    uint16_t GetVersion() override;
    uint16_t GetObjectTableCRC() override;
    void SetVersion(uint16_t Version) override;
    void SetObjectTableCRC(uint16_t ObjectTableCRC) override;

private:
    // Offset of the element, or false when it does not lie wholly inside the
    // block or the object is not a volatile one.
    bool _ElementOffset(const DataObject_T& Object, uint32_t Index, size_t& Offset) const;

    DeviceID_T m_DeviceID;
    size_t m_SizeBytes;
    std::unique_ptr<uint8_t[]> m_pStorage;
    State_T m_State;
    uint16_t m_Version;
    uint16_t m_ObjectTableCRC;
};
} // namespace DataStore

#endif
