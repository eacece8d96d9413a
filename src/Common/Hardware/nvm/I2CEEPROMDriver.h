#ifndef COMMON_HARDWARE_NVM_I2CEEPROMDRIVER_H
#define COMMON_HARDWARE_NVM_I2CEEPROMDRIVER_H

#include "II2CDrv.h"
#include "INVMDevice.h"

#include <cstddef>
#include <cstdint>

// An I2C EEPROM with two address bytes (high byte first) and 32-byte pages,
// seen as a non-volatile device.
//
// Write splits the range at page boundaries and sends one transfer per page,
// each framed by lowering and raising the write-protect line (the line is
// raised again whatever the transfer's result). Read fetches pieces of at
// most 32 bytes, each as one combined address-write and read.
//
// Results (INVMDevice's rules): e_NVM_Success; e_NVM_Failure for a range the
// rules refuse (nothing is sent) or a failed transfer; e_NVM_NoAcknowledge for
// a transfer that was not acknowledged. The first failed transfer ends the
// operation: earlier pages stay written. There is no retry and no polling for
// the end of the EEPROM's write cycle: the write-protect line's delay before
// it rises is the only pause between pages.
class CI2CEEPROMDriver : public INVMDevice
{
public:
    // The EEPROM's write-protect line.
    class IWriteProtectInterface
    {
    public:
        virtual ~IWriteProtectInterface() = default;
        // Allows writes.
        virtual void DisableWriteProtect() = 0;
        // Waits long enough for a page write cycle to end, then protects.
        virtual void EnableWriteProtect() = 0;
    };

    static constexpr size_t c_EEPROMPageSizeBytes = 32;

    // pI2cDriver (not owned, required) and pWriteProtect (not owned, may be
    // null: no line to drive) must outlive the driver. SizeBytes is the
    // EEPROM's size, at most the 64 KiB that two address bytes reach.
    CI2CEEPROMDriver(II2CDrv* pI2cDriver, uint16_t DeviceAddress, size_t SizeBytes,
                     IWriteProtectInterface* pWriteProtect);

    uint32_t Write(uint32_t Offset, const void* pData, size_t SizeBytes) override;
    uint32_t Read(uint32_t Offset, void* pBuffer, size_t SizeBytes) override;

private:
    II2CDrv* m_pI2cDriver;
    uint16_t m_DeviceAddress;
    size_t m_SizeBytes;
    IWriteProtectInterface* m_pWriteProtect;
};

#endif
