/*
 * Three fields carry the pacing: m_bFailing, the clock reading of the last refusal in
 * m_FailedAtMs, and the current wait in m_WaitMs. Write checks them before it touches the device
 * and updates them from the result; Read leaves them alone.
 */
#include "PacedNVMDevice.h"

#include "VexAssert.h"

#include <algorithm>
#include <utility>

namespace
{
const char* const c_Source = "src/PacedNVMDevice";
} // namespace

constexpr uint32_t CPacedNVMDevice::c_FirstWaitMs;
constexpr uint32_t CPacedNVMDevice::c_LongestWaitMs;

CPacedNVMDevice::CPacedNVMDevice(INVMDevice* pDevice, std::string Name, ISystemLog* pLog, IClock* pClock)
    : m_pDevice(pDevice), m_Name(std::move(Name)), m_pLog(pLog), m_pClock(pClock), m_bFailing(false), m_FailedAtMs(0),
      m_WaitMs(0)
{
    VEX_ASSERT(m_pDevice, c_Source);
    VEX_ASSERT(m_pLog, c_Source);
    VEX_ASSERT(m_pClock, c_Source);
}

CPacedNVMDevice::~CPacedNVMDevice() = default;

uint32_t CPacedNVMDevice::Write(uint32_t Offset, const void* pData, size_t SizeBytes)
{
    // Unsigned subtraction keeps the elapsed time right across the clock's wrap, and a write
    // turned away here leaves the wait as it is.
    if (m_bFailing && m_pClock->GetTimeMs() - m_FailedAtMs < m_WaitMs)
        return e_NVM_Failure;

    const uint32_t Result = m_pDevice->Write(Offset, pData, SizeBytes);
    if (Result == e_NVM_Success)
    {
        if (m_bFailing)
            m_pLog->Log(ISystemLog::e_Log_Notice, "Writing the %s works again.", m_Name.c_str());
        m_bFailing = false;
        m_WaitMs = 0;
        return Result;
    }

    if (!m_bFailing)
        m_pLog->Log(ISystemLog::e_Log_Error,
                    "Writing the %s failed: its changes are kept in memory and tried again after %u s, then after "
                    "longer waits up to %u s.",
                    m_Name.c_str(), static_cast<unsigned>(c_FirstWaitMs / 1000),
                    static_cast<unsigned>(c_LongestWaitMs / 1000));
    // Successive refusals give waits of 1, 2, 4, 8, 16, 32 and then 64 s, where the cap holds.
    m_WaitMs = m_bFailing ? std::min(2 * m_WaitMs, c_LongestWaitMs) : c_FirstWaitMs;
    m_bFailing = true;
    // The time is taken after the device call, so time spent in a slow write does not shorten the
    // wait.
    m_FailedAtMs = m_pClock->GetTimeMs();
    return Result;
}

uint32_t CPacedNVMDevice::Read(uint32_t Offset, void* pBuffer, size_t SizeBytes)
{
    return m_pDevice->Read(Offset, pBuffer, SizeBytes);
}
