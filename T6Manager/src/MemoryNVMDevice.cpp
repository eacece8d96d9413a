/*
 * A RAM-only INVMDevice: a byte vector of the given size that Write and Read copy into and out of
 * after a range check.
 */
#include "MemoryNVMDevice.h"

#include <cstring>

CMemoryNVMDevice::CMemoryNVMDevice(size_t SizeBytes) : m_Image(SizeBytes, 0xFF)
{
}

uint32_t CMemoryNVMDevice::Write(uint32_t Offset, const void* pData, size_t SizeBytes)
{
    // The check comes first, so a refused request leaves the image unchanged.
    if (!IsValidRange(Offset, SizeBytes, m_Image.size()))
        return e_NVM_Failure;
    std::memcpy(m_Image.data() + Offset, pData, SizeBytes);
    return e_NVM_Success;
}

uint32_t CMemoryNVMDevice::Read(uint32_t Offset, void* pBuffer, size_t SizeBytes)
{
    if (!IsValidRange(Offset, SizeBytes, m_Image.size()))
        return e_NVM_Failure;
    std::memcpy(pBuffer, m_Image.data() + Offset, SizeBytes);
    return e_NVM_Success;
}
