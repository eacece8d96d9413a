#ifndef TESTS_STANDINS_I2C_EMULATEDI2CBUS_H
#define TESTS_STANDINS_I2C_EMULATEDI2CBUS_H

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One emulated i2c-dev bus with up to two devices: an 8 KiB EEPROM with two
// address bytes and 32-byte pages at 0x50, and a two-byte sensor at 0x4D.
// Transfers give the number of bytes moved, or -1 with the errno value in
// Error (ENXIO: nothing acknowledged).
class CEmulatedI2cBus
{
public:
    struct Config_t
    {
        std::string EepromFile; // empty: no EEPROM
        bool bSensor = false;
        uint16_t SensorValue = 0;
        std::string WriteProtectFile;   // empty: no write-protect line
        std::string LogFile;            // empty: no log
        bool bEepromReadsFail = false;  // data reads fail; the probe still answers
        bool bEepromWritesFail = false; // data writes fail; setting the address works
        unsigned long Functions = I2C_FUNC_I2C;
    };

    static const uint16_t c_EepromAddress = 0x50;
    static const uint16_t c_SensorAddress = 0x4D;
    static const size_t c_EepromBytes = 8192;
    static const size_t c_PageBytes = 32;

    // Reads the I2C_STANDIN_* variables.
    static Config_t ConfigFromEnvironment();

    explicit CEmulatedI2cBus(Config_t Config);

    unsigned long Functions() const { return m_Config.Functions; }
    bool Select(unsigned long Address);
    long Write(const uint8_t* pData, size_t SizeBytes);
    long Read(uint8_t* pBuffer, size_t SizeBytes);
    long Transfer(const i2c_rdwr_ioctl_data& Messages);

    int Error = 0;

private:
    bool _Answers(uint16_t Address) const;
    long _Write(uint16_t Address, const uint8_t* pData, size_t SizeBytes, std::string& LogLine);
    long _Read(uint16_t Address, uint8_t* pBuffer, size_t SizeBytes, std::string& LogLine);
    bool _WriteProtected() const;
    void _StorePage(size_t PageStart);
    void _Log(const std::string& Line) const;

    Config_t m_Config;
    uint16_t m_Selected = 0;
    std::vector<uint8_t> m_Eeprom;
    size_t m_Pointer = 0;
};

#endif
