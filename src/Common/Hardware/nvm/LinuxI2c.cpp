/*
 * Implements the I2C bus on a Linux i2c-dev descriptor that the constructor opens and the
 * destructor closes. Write, Read and Probe first bind the descriptor to the device address with
 * I2C_SLAVE, then use plain read and write calls. The selection stays on the descriptor between
 * calls. WriteRead needs no selection, because it puts the address into each message of a single
 * I2C_RDWR transfer.
 */
#include "LinuxI2c.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace
{
// The length field of one message of a combined transfer.
const size_t c_MaxMessageBytes = 0xFFFF;
} // namespace

CLinuxI2c::CLinuxI2c(const std::string& BusDevice) : m_fd(-1)
{
    const int Fd = ::open(BusDevice.c_str(), O_RDWR | O_CLOEXEC);
    if (Fd < 0)
        throw std::runtime_error("Failed to open Device");

    // The descriptor is closed before each throw: a constructor that throws
    // never reaches the destructor.
    unsigned long Functions = 0;
    if (::ioctl(Fd, I2C_FUNCS, &Functions) < 0)
    {
        ::close(Fd);
        throw std::runtime_error("Failed to Get Device Functionality");
    }
    // The bus must support plain I2C transfers (I2C_FUNC_I2C), which the I2C_RDWR path of
    // WriteRead relies on.
    if ((Functions & I2C_FUNC_I2C) == 0)
    {
        ::close(Fd);
        throw std::runtime_error("Device is not a functional I2C Device.");
    }
    m_fd = Fd;
}

CLinuxI2c::~CLinuxI2c()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

uint32_t CLinuxI2c::Write(uint16_t Address, const uint8_t* pData, size_t SizeBytes)
{
    if (!_Select(Address))
        return e_I2C_Failure;
    return ::write(m_fd, pData, SizeBytes) < 0 ? e_I2C_Failure : e_I2C_Success;
}

uint32_t CLinuxI2c::Read(uint16_t Address, uint8_t* pBuffer, size_t SizeBytes)
{
    if (!_Select(Address))
        return e_I2C_Failure;
    return ::read(m_fd, pBuffer, SizeBytes) < 0 ? e_I2C_Failure : e_I2C_Success;
}

uint32_t CLinuxI2c::WriteRead(uint16_t Address, const uint8_t* pWriteData, size_t WriteSizeBytes, uint8_t* pReadBuffer,
                              size_t ReadSizeBytes)
{
    // These checks keep the uint16_t casts below from truncating; for example, a 65536-byte read
    // would otherwise become a 0-byte message.
    if (WriteSizeBytes > c_MaxMessageBytes || ReadSizeBytes > c_MaxMessageBytes)
        return e_I2C_Failure;
    i2c_msg Messages[2];
    Messages[0].addr = Address;
    Messages[0].flags = 0;
    Messages[0].len = static_cast<uint16_t>(WriteSizeBytes);
    // The kernel only reads from a message without I2C_M_RD.
    Messages[0].buf = const_cast<uint8_t*>(pWriteData);
    Messages[1].addr = Address;
    Messages[1].flags = I2C_M_RD;
    Messages[1].len = static_cast<uint16_t>(ReadSizeBytes);
    Messages[1].buf = pReadBuffer;
    i2c_rdwr_ioctl_data Transfer;
    Transfer.msgs = Messages;
    // Both messages run as one transfer with a repeated start, so the address write and the read
    // cannot be split by another bus user.
    Transfer.nmsgs = 2;
    return ::ioctl(m_fd, I2C_RDWR, &Transfer) < 0 ? e_I2C_Failure : e_I2C_Success;
}

uint32_t CLinuxI2c::Probe(uint16_t Address)
{
    if (!_Select(Address))
        return e_I2C_Failure;
    // A zero-length read is just the address phase: it fails when no device
    // acknowledges.
    uint8_t Unused = 0;
    return ::read(m_fd, &Unused, 0) < 0 ? e_I2C_NoAcknowledge : e_I2C_Success;
}

bool CLinuxI2c::_Select(uint16_t Address)
{
    // I2C_SLAVE refuses an address already claimed by a kernel driver. That, or an invalid
    // address, makes every selecting call return 2.
    return ::ioctl(m_fd, I2C_SLAVE, static_cast<unsigned long>(Address)) >= 0;
}
