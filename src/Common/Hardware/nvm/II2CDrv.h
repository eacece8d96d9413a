#ifndef COMMON_HARDWARE_NVM_II2CDRV_H
#define COMMON_HARDWARE_NVM_II2CDRV_H

#include <cstddef>
#include <cstdint>

// One I2C bus. Addresses are 7-bit device addresses. Every operation blocks
// until its transfer is done. Buffers are borrowed for the call only.
class II2CDrv
{
public:
    enum : uint32_t
    {
        e_I2C_Success = 1,
        e_I2C_Failure = 2,
        e_I2C_NoAcknowledge = 3,
    };

    // Sends SizeBytes bytes from pData to the device. 1 or 2.
    virtual uint32_t Write(uint16_t Address, const uint8_t* pData, size_t SizeBytes) = 0;

    // Receives SizeBytes bytes from the device into pBuffer. 1 or 2.
    virtual uint32_t Read(uint16_t Address, uint8_t* pBuffer, size_t SizeBytes) = 0;

    // Sends WriteSizeBytes bytes, then receives ReadSizeBytes bytes, as one
    // transfer with a repeated start between them. 1 or 2.
    virtual uint32_t WriteRead(uint16_t Address, const uint8_t* pWriteData, size_t WriteSizeBytes, uint8_t* pReadBuffer,
                               size_t ReadSizeBytes) = 0;

    // Whether a device answers at Address: 1 it answers, 2 the address could
    // not be selected, 3 nothing acknowledged.
    virtual uint32_t Probe(uint16_t Address) = 0;

    virtual ~II2CDrv() = default;
};

#endif
