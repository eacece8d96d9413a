#ifndef T6MANAGER_GUARDEDNVMDEVICE_H
#define T6MANAGER_GUARDEDNVMDEVICE_H

#include "INVMDevice.h"

// Stands between a data store and its device while the store is built, so
// that a device that cannot be read is noticed instead of ending the program,
// and nothing is lost on it.
//
// Reads and writes go through to the device. The first read that fails is
// remembered (ReadFailed()) and answered with erased bytes (0xFF) and
// success: the store then takes the device for blank. From that read on, no
// write reaches the device (each gives 2), so that blank image can never
// overwrite what the device holds; the owner discards the store. Every failed
// write is remembered too (WriteFailed()).
class CGuardedNVMDevice : public INVMDevice
{
public:
    // pDevice: not owned, required, must outlive the guard.
    explicit CGuardedNVMDevice(INVMDevice* pDevice);

    uint32_t Write(uint32_t Offset, const void* pData, size_t SizeBytes) override;
    uint32_t Read(uint32_t Offset, void* pBuffer, size_t SizeBytes) override;

    bool ReadFailed() const { return m_bReadFailed; }
    bool WriteFailed() const { return m_bWriteFailed; }

private:
    INVMDevice* m_pDevice;
    bool m_bReadFailed;
    bool m_bWriteFailed;
};

#endif
