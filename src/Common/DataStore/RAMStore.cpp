/*
 * Serves non-persistent objects from one RAM block of SizeBytes bytes, filled with 0xFF at
 * construction, with the same element checks as a device provider but nothing to write out. The
 * state starts e_State_Invalid and turns e_State_Valid on the first Process; version and table CRC
 * live only in members.
 */
#include "RAMStore.h"

#include "VexAssert.h"

#include <cstring>
#include <new>

namespace DataStore
{
CRAMStore::CRAMStore(DeviceID_T DeviceID, size_t SizeBytes)
    : m_DeviceID(DeviceID), m_SizeBytes(SizeBytes), m_pStorage(new (std::nothrow) uint8_t[SizeBytes]),
      m_State(e_State_Invalid), m_Version(0), m_ObjectTableCRC(0)
{
    // new (std::nothrow) gives null when the block cannot be allocated, which this check catches
    // before memset uses it.
    VEX_ASSERT(m_pStorage, "src/Common/DataStore/RAMStore");
    std::memset(m_pStorage.get(), 0xFF, m_SizeBytes);
}

// Computes the byte offset of element Index in 64 bits and accepts it only when the whole element
// fits the block. Example: Location 8, Index 3, ElementSizeBytes 4 gives 20, accepted in a 24-byte
// block; Index 4 gives 24, and 24 + 4 > 24 is refused.
bool CRAMStore::_ElementOffset(const DataObject_T& Object, uint32_t Index, size_t& Offset) const
{
    if (Index >= Object.NumElements || Object.ObjectLocation.Storage != e_Storage_NonPersistent)
        return false;
    // 64-bit arithmetic: a Location near 4 GiB must not wrap back into the block.
    const uint64_t Start = uint64_t(Object.ObjectLocation.Location) + uint64_t(Index) * Object.ElementSizeBytes;
    if (Start + Object.ElementSizeBytes > m_SizeBytes)
        return false;
    Offset = static_cast<size_t>(Start);
    return true;
}

Result_T CRAMStore::Write(const DataObject_T& Object, const void* pData, size_t SizeBytes, uint32_t Index,
                          uint32_t* pOutcome)
{
    if (Object.ObjectLocation.DeviceID != m_DeviceID)
        return e_Result_WrongDevice;
    if (SizeBytes != Object.ElementSizeBytes || pData == nullptr)
        return e_Result_Failure;
    size_t Offset = 0;
    if (!_ElementOffset(Object, Index, Offset))
        return e_Result_Failure;

    // Outcome 1 when the bytes already matched, 2 when they were copied in.
    const bool bEqual = std::memcmp(&m_pStorage[Offset], pData, SizeBytes) == 0;
    if (!bEqual)
        std::memcpy(&m_pStorage[Offset], pData, SizeBytes);
    if (pOutcome)
        *pOutcome = bEqual ? 1 : 2;
    return e_Result_Success;
}

Result_T CRAMStore::Read(const DataObject_T& Object, void* pBuffer, size_t BufferSizeBytes, uint32_t Index)
{
    if (Object.ObjectLocation.DeviceID != m_DeviceID)
        return e_Result_WrongDevice;
    if (BufferSizeBytes < Object.ElementSizeBytes || pBuffer == nullptr)
        return e_Result_Failure;
    size_t Offset = 0;
    if (!_ElementOffset(Object, Index, Offset))
        return e_Result_Failure;
    // Copies exactly the element size; a larger buffer's tail is untouched.
    std::memcpy(pBuffer, &m_pStorage[Offset], Object.ElementSizeBytes);
    return e_Result_Success;
}

size_t CRAMStore::GetSize(uint32_t Storage)
{
    return Storage == e_Storage_NonPersistent ? m_SizeBytes : 0;
}

State_T CRAMStore::GetState()
{
    return m_State;
}

// Nothing to flush: the first call only marks the block valid.
Result_T CRAMStore::Process()
{
    if (m_State == e_State_Invalid)
        m_State = e_State_Valid;
    return e_Result_Success;
}

uint16_t CRAMStore::GetVersion()
{
    return m_Version;
}

uint16_t CRAMStore::GetObjectTableCRC()
{
    return m_ObjectTableCRC;
}

void CRAMStore::SetVersion(uint16_t Version)
{
    m_Version = Version;
}

void CRAMStore::SetObjectTableCRC(uint16_t ObjectTableCRC)
{
    m_ObjectTableCRC = ObjectTableCRC;
}
} // namespace DataStore
