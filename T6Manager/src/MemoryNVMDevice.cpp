#include "MemoryNVMDevice.h"

#include <cstring>

namespace
{
constexpr uint32_t c_Success = 1;
constexpr uint32_t c_Failure = 2;
} // namespace

CMemoryNVMDevice::CMemoryNVMDevice(size_t SizeBytes) : m_Image(SizeBytes, 0xFF)
{
}

bool CMemoryNVMDevice::_InRange(uint32_t Offset, size_t SizeBytes) const
{
    return SizeBytes > 0 && Offset <= m_Image.size() && SizeBytes <= m_Image.size() - Offset;
}

uint32_t CMemoryNVMDevice::Write(uint32_t Offset, const void* pData, size_t SizeBytes)
{
    if (!_InRange(Offset, SizeBytes))
        return c_Failure;
    std::memcpy(m_Image.data() + Offset, pData, SizeBytes);
    return c_Success;
}

uint32_t CMemoryNVMDevice::Read(uint32_t Offset, void* pBuffer, size_t SizeBytes)
{
    if (!_InRange(Offset, SizeBytes))
        return c_Failure;
    std::memcpy(pBuffer, m_Image.data() + Offset, SizeBytes);
    return c_Success;
}
