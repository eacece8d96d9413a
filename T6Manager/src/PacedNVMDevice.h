#ifndef T6MANAGER_PACEDNVMDEVICE_H
#define T6MANAGER_PACEDNVMDEVICE_H

#include "INVMDevice.h"
#include "ISystemLog.h"

#include <cstdint>
#include <string>

// Stands between the manager's data store and its device so that a device
// that refuses writes (a part that no longer acknowledges them, a bus fault)
// costs the main loop little. The store retries a failed write on every pass;
// this keeps those retries to a bounded pace.
//
// Reads always go through. A write that fails starts a wait: until it is over,
// every write fails at once (result 2) without reaching the device. The first
// write after the wait goes through; if it fails too, the next wait is twice
// as long, up to c_LongestWaitMs. A write that succeeds ends the waits.
//
// The first failure after a success (or at the start) is logged at error
// priority, the first success after failures at notice priority; the retries
// in between log nothing.
class CPacedNVMDevice : public INVMDevice
{
public:
    // Milliseconds from some fixed moment, never stepping back except by
    // wrapping at 2^32; compared only by unsigned difference.
    class IClock
    {
    public:
        virtual ~IClock() = default;
        virtual uint32_t GetTimeMs() = 0;
    };

    static constexpr uint32_t c_FirstWaitMs = 1000;
    static constexpr uint32_t c_LongestWaitMs = 64000;

    // pDevice, pLog, pClock: not owned, required, must outlive this object.
    // Name: the device as the log lines call it ("EEPROM").
    CPacedNVMDevice(INVMDevice* pDevice, std::string Name, ISystemLog* pLog, IClock* pClock);
    ~CPacedNVMDevice() override;

    CPacedNVMDevice(const CPacedNVMDevice&) = delete;
    CPacedNVMDevice& operator=(const CPacedNVMDevice&) = delete;

    uint32_t Write(uint32_t Offset, const void* pData, size_t SizeBytes) override;
    uint32_t Read(uint32_t Offset, void* pBuffer, size_t SizeBytes) override;

    // True from a failed write until a write succeeds.
    bool IsFailing() const { return m_bFailing; }

private:
    INVMDevice* m_pDevice;
    std::string m_Name;
    ISystemLog* m_pLog;
    IClock* m_pClock;
    bool m_bFailing;
    uint32_t m_FailedAtMs;
    uint32_t m_WaitMs;
};

#endif
