#include "I2CEEPROMDriver.h"

#include "ByteOrder.h"
#include "VexAssert.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
const char* const c_Source = "src/Common/Hardware/nvm/I2CEEPROMDriver";
const size_t c_AddressBytes = 2;
const size_t c_AddressableBytes = 0x10000;

// A missing acknowledge is worth telling apart from other bus failures.
uint32_t DeviceResult(uint32_t I2CResult)
{
    if (I2CResult == II2CDrv::e_I2C_NoAcknowledge)
        return INVMDevice::e_NVM_NoAcknowledge;
    return I2CResult == II2CDrv::e_I2C_Success ? INVMDevice::e_NVM_Success : INVMDevice::e_NVM_Failure;
}

// The EEPROM takes its two address bytes high byte first.
void PutAddress(uint32_t Offset, uint8_t* pBytes)
{
    BigEndian::Write16(pBytes, static_cast<uint16_t>(Offset));
}
} // namespace

CI2CEEPROMDriver::CI2CEEPROMDriver(II2CDrv* pI2cDriver, uint16_t DeviceAddress, size_t SizeBytes,
                                   IWriteProtectInterface* pWriteProtect)
    : m_pI2cDriver(pI2cDriver), m_DeviceAddress(DeviceAddress), m_SizeBytes(SizeBytes), m_pWriteProtect(pWriteProtect)
{
    VEX_ASSERT(m_pI2cDriver, c_Source);
    VEX_ASSERT(m_SizeBytes <= c_AddressableBytes, c_Source);
}

uint32_t CI2CEEPROMDriver::Write(uint32_t Offset, const void* pData, size_t SizeBytes)
{
    // The two address bytes wrap at the device's end: an unbounded range would
    // silently land at its start and overwrite what is stored there.
    if (!IsValidRange(Offset, SizeBytes, m_SizeBytes))
        return e_NVM_Failure;
    const uint8_t* pBytes = static_cast<const uint8_t*>(pData);
    std::array<uint8_t, c_AddressBytes + c_EEPROMPageSizeBytes> Message;
    // The EEPROM wraps a write at the end of its page, so no transfer may
    // cross a page boundary.
    size_t Piece = std::min(SizeBytes, c_EEPROMPageSizeBytes - Offset % c_EEPROMPageSizeBytes);
    while (SizeBytes > 0)
    {
        PutAddress(Offset, Message.data());
        std::memcpy(Message.data() + c_AddressBytes, pBytes, Piece);
        if (m_pWriteProtect)
            m_pWriteProtect->DisableWriteProtect();
        const uint32_t Result = m_pI2cDriver->Write(m_DeviceAddress, Message.data(), Piece + c_AddressBytes);
        if (m_pWriteProtect)
            m_pWriteProtect->EnableWriteProtect();
        if (Result != II2CDrv::e_I2C_Success)
            return DeviceResult(Result);
        Offset += static_cast<uint32_t>(Piece);
        pBytes += Piece;
        SizeBytes -= Piece;
        Piece = std::min(SizeBytes, c_EEPROMPageSizeBytes);
    }
    return e_NVM_Success;
}

uint32_t CI2CEEPROMDriver::Read(uint32_t Offset, void* pBuffer, size_t SizeBytes)
{
    if (!IsValidRange(Offset, SizeBytes, m_SizeBytes))
        return e_NVM_Failure;
    uint8_t* pBytes = static_cast<uint8_t*>(pBuffer);
    std::array<uint8_t, c_AddressBytes> Address;
    while (SizeBytes > 0)
    {
        const size_t Piece = std::min(SizeBytes, c_EEPROMPageSizeBytes);
        PutAddress(Offset, Address.data());
        const uint32_t Result = m_pI2cDriver->WriteRead(m_DeviceAddress, Address.data(), Address.size(), pBytes, Piece);
        if (Result != II2CDrv::e_I2C_Success)
            return DeviceResult(Result);
        Offset += static_cast<uint32_t>(Piece);
        pBytes += Piece;
        SizeBytes -= Piece;
    }
    return e_NVM_Success;
}
