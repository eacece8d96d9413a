#ifndef COMMON_HARDWARE_NVM_LINUXI2C_H
#define COMMON_HARDWARE_NVM_LINUXI2C_H

#include "II2CDrv.h"

#include <string>

// An I2C bus through the Linux i2c-dev interface ("/dev/i2c-N").
//
// Construction opens the bus and throws std::runtime_error when it cannot be
// used: "Failed to open Device", "Failed to Get Device Functionality" or
// "Device is not a functional I2C Device.". The bus stays open until the
// driver is destroyed.
//
// Write and Read select the device, then move all bytes in one system call; a
// short transfer still counts as success. WriteRead is one combined transfer
// and needs no selection; either of its parts longer than 65535 bytes fails
// with 2.
class CLinuxI2c : public II2CDrv
{
public:
    explicit CLinuxI2c(const std::string& BusDevice);
    ~CLinuxI2c() override;

    CLinuxI2c(const CLinuxI2c&) = delete;
    CLinuxI2c& operator=(const CLinuxI2c&) = delete;

    uint32_t Write(uint16_t Address, const uint8_t* pData, size_t SizeBytes) override;
    uint32_t Read(uint16_t Address, uint8_t* pBuffer, size_t SizeBytes) override;
    uint32_t WriteRead(uint16_t Address, const uint8_t* pWriteData, size_t WriteSizeBytes, uint8_t* pReadBuffer,
                       size_t ReadSizeBytes) override;
    uint32_t Probe(uint16_t Address) override;

private:
    bool _Select(uint16_t Address);

    int m_fd;
};

#endif
