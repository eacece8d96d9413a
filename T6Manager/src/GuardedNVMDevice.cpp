/*
 * Wraps a device so that a failed read looks like an erased success and blocks every later write,
 * with flags the owner checks afterwards.
 */
#include "GuardedNVMDevice.h"

#include "VexAssert.h"

#include <cstring>

namespace
{
const char* const c_Source = "src/GuardedNVMDevice";
constexpr uint8_t c_Erased = 0xFF;
} // namespace

CGuardedNVMDevice::CGuardedNVMDevice(INVMDevice* pDevice)
    : m_pDevice(pDevice), m_bReadFailed(false), m_bWriteFailed(false)
{
    VEX_ASSERT(m_pDevice, c_Source);
}

uint32_t CGuardedNVMDevice::Write(uint32_t Offset, const void* pData, size_t SizeBytes)
{
    // Writing the blank image read after a failure would overwrite the device's real contents; the
    // refusal also counts as a failed write.
    if (m_bReadFailed)
    {
        m_bWriteFailed = true;
        return e_NVM_Failure;
    }
    const uint32_t Result = m_pDevice->Write(Offset, pData, SizeBytes);
    if (Result != e_NVM_Success)
        m_bWriteFailed = true;
    return Result;
}

uint32_t CGuardedNVMDevice::Read(uint32_t Offset, void* pBuffer, size_t SizeBytes)
{
    // After the first failure, reads no longer reach the device.
    if (!m_bReadFailed && m_pDevice->Read(Offset, pBuffer, SizeBytes) == e_NVM_Success)
        return e_NVM_Success;
    m_bReadFailed = true;
    if (SizeBytes > 0)
        std::memset(pBuffer, c_Erased, SizeBytes);
    return e_NVM_Success;
}
