/*
 * Emulates an I2C bus with up to two devices at fixed addresses: an EEPROM whose image is backed
 * by a file, and a sensor that returns a configured value. ConfigFromEnvironment reads the setup
 * from I2C_STANDIN_* variables, and the constructor loads or creates the EEPROM file. Select sets
 * the address used by Write and Read, while Transfer takes an address per message. Writes set an
 * address pointer that later reads advance; each call can be appended as one line to a log file,
 * and a failure sets Error to an errno value and returns -1.
 */
#include "EmulatedI2cBus.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace
{
std::string Variable(const char* Name)
{
    const char* pValue = std::getenv(Name);
    return pValue ? pValue : "";
}

std::string Hex(const uint8_t* pBytes, size_t SizeBytes)
{
    std::string Text;
    char Byte[4];
    for (size_t i = 0; i < SizeBytes; ++i)
    {
        std::snprintf(Byte, sizeof Byte, " %02x", static_cast<unsigned>(pBytes[i]));
        Text += Byte;
    }
    return Text;
}

std::string Head(const char* Kind, uint16_t Address)
{
    char Text[24];
    std::snprintf(Text, sizeof Text, "%s %02x:", Kind, static_cast<unsigned>(Address));
    return Text;
}
} // namespace

// The sensor exists when its variable is non-empty; strtoul with base 0 reads its value as hex
// after 0x, octal after a leading 0, or decimal, and text that is no number gives 0.
CEmulatedI2cBus::Config_t CEmulatedI2cBus::ConfigFromEnvironment()
{
    Config_t Config;
    Config.EepromFile = Variable("I2C_STANDIN_EEPROM");
    const std::string Sensor = Variable("I2C_STANDIN_SENSOR");
    Config.bSensor = !Sensor.empty();
    Config.SensorValue = static_cast<uint16_t>(std::strtoul(Sensor.c_str(), nullptr, 0));
    Config.WriteProtectFile = Variable("I2C_STANDIN_WP");
    Config.LogFile = Variable("I2C_STANDIN_LOG");
    // The padding lets read and write match only as whole words: "read write" sets both flags,
    // "reader" sets neither.
    const std::string Faults = " " + Variable("I2C_STANDIN_EEPROM_FAIL") + " ";
    Config.bEepromReadsFail = Faults.find(" read ") != std::string::npos;
    Config.bEepromWritesFail = Faults.find(" write ") != std::string::npos;
    const std::string Functions = Variable("I2C_STANDIN_FUNCS");
    // Functions keeps its default unless the variable is set.
    if (!Functions.empty())
        Config.Functions = std::strtoul(Functions.c_str(), nullptr, 0);
    return Config;
}

// Without an EEPROM file m_Eeprom stays empty and the EEPROM never answers. Otherwise the image
// starts as all 0xFF and is filled from the file; a file of the full size is taken as it is.
CEmulatedI2cBus::CEmulatedI2cBus(Config_t Config) : m_Config(std::move(Config))
{
    if (m_Config.EepromFile.empty())
        return;
    m_Eeprom.assign(c_EepromBytes, 0xFF);
    if (std::FILE* pFile = std::fopen(m_Config.EepromFile.c_str(), "rb"))
    {
        const size_t Loaded = std::fread(m_Eeprom.data(), 1, m_Eeprom.size(), pFile);
        std::fclose(pFile);
        if (Loaded == m_Eeprom.size())
            return;
    }
    // A new or short backing file becomes a whole (blank) part at once.
    if (std::FILE* pFile = std::fopen(m_Config.EepromFile.c_str(), "wb"))
    {
        std::fwrite(m_Eeprom.data(), 1, m_Eeprom.size(), pFile);
        std::fclose(pFile);
    }
}

// Only 7-bit addresses, up to 0x7F, are taken; on failure the earlier selection stays.
bool CEmulatedI2cBus::Select(unsigned long Address)
{
    if (Address > 0x7F)
    {
        Error = EINVAL;
        return false;
    }
    m_Selected = static_cast<uint16_t>(Address);
    return true;
}

long CEmulatedI2cBus::Write(const uint8_t* pData, size_t SizeBytes)
{
    std::string Line;
    const long Result = _Write(m_Selected, pData, SizeBytes, Line);
    _Log(Line);
    return Result;
}

long CEmulatedI2cBus::Read(uint8_t* pBuffer, size_t SizeBytes)
{
    std::string Line;
    const long Result = _Read(m_Selected, pBuffer, SizeBytes, Line);
    _Log(Line);
    return Result;
}

long CEmulatedI2cBus::Transfer(const i2c_rdwr_ioctl_data& Messages)
{
    // The common write-then-read pair is logged as one line, like the
    // driver call that makes it.
    const bool bPair = Messages.nmsgs == 2 && !(Messages.msgs[0].flags & I2C_M_RD) &&
                       (Messages.msgs[1].flags & I2C_M_RD) && Messages.msgs[0].addr == Messages.msgs[1].addr;
    std::string Line;
    long Result = 0;
    // Messages run in order and stop at the first failure, which makes the result -1; success
    // returns the message count.
    for (unsigned i = 0; i < Messages.nmsgs && Result >= 0; ++i)
    {
        const i2c_msg& Message = Messages.msgs[i];
        if (Message.flags & I2C_M_RD)
            Result = _Read(Message.addr, Message.buf, Message.len, Line);
        else
            Result = _Write(Message.addr, Message.buf, Message.len, Line);
        // Unpaired messages get one line each, and clearing Line lets a following read start its
        // own "read" head.
        if (!bPair)
        {
            _Log(Line);
            Line.clear();
        }
    }
    // A write of 00 10 then a 4-byte read at one address gives "write aa: 00 10 -> 4", logged as
    // "writeread aa: 00 10 -> 4".
    if (bPair)
        _Log("writeread" + Line.substr(std::string("write").size()));
    return Result < 0 ? -1 : static_cast<long>(Messages.nmsgs);
}

// A device answers only if configured: the EEPROM when it has a backing file, the sensor when its
// variable was set.
bool CEmulatedI2cBus::_Answers(uint16_t Address) const
{
    return (Address == c_EepromAddress && !m_Eeprom.empty()) || (Address == c_SensorAddress && m_Config.bSensor);
}

long CEmulatedI2cBus::_Write(uint16_t Address, const uint8_t* pData, size_t SizeBytes, std::string& LogLine)
{
    LogLine += Head("write", Address) + Hex(pData, SizeBytes);
    if (!_Answers(Address))
    {
        LogLine += " nak";
        Error = ENXIO;
        return -1;
    }
    // Any other device, or an EEPROM write shorter than two bytes, is acknowledged and ignored.
    if (Address != c_EepromAddress || SizeBytes < 2)
        return static_cast<long>(SizeBytes);
    // The first two bytes are a big-endian address, taken modulo the part size; a two-byte write
    // only moves the pointer for a following read.
    m_Pointer = ((static_cast<size_t>(pData[0]) << 8) | pData[1]) % c_EepromBytes;
    if (SizeBytes == 2)
        return 2;
    if (m_Config.bEepromWritesFail)
    {
        // A worn part that takes its address and then no longer
        // acknowledges the data.
        LogLine += " fail";
        Error = EIO;
        return -1;
    }
    if (_WriteProtected())
    {
        // A protected part acknowledges the data and ignores it.
        LogLine += " protected";
        return static_cast<long>(SizeBytes);
    }
    // Like the real part, a write rolls over within its page.
    const size_t PageStart = m_Pointer - m_Pointer % c_PageBytes;
    // Writing 3 bytes at a page's last address stores the first there and the other two at the
    // page's first two addresses.
    for (size_t i = 2; i < SizeBytes; ++i)
    {
        m_Eeprom[m_Pointer] = pData[i];
        m_Pointer = PageStart + (m_Pointer + 1) % c_PageBytes;
    }
    // Only the touched page is written back, keeping the file in step with the image.
    _StorePage(PageStart);
    return static_cast<long>(SizeBytes);
}

long CEmulatedI2cBus::_Read(uint16_t Address, uint8_t* pBuffer, size_t SizeBytes, std::string& LogLine)
{
    // The head is set only when Line is empty, so in a pair the read extends the write's line.
    if (LogLine.empty())
        LogLine = Head("read", Address);
    LogLine += " -> " + std::to_string(SizeBytes);
    if (!_Answers(Address))
    {
        LogLine += " nak";
        Error = ENXIO;
        return -1;
    }
    // Read faults apply only to the EEPROM and only to reads of at least one byte.
    if (Address == c_EepromAddress && SizeBytes > 0 && m_Config.bEepromReadsFail)
    {
        LogLine += " fail";
        Error = EIO;
        return -1;
    }
    for (size_t i = 0; i < SizeBytes; ++i)
    {
        // The sensor gives its 16-bit value high byte first, then 0xFF for any further byte,
        // without touching the EEPROM pointer: 0x1234 read as 3 bytes gives 12 34 ff.
        if (Address == c_SensorAddress)
        {
            pBuffer[i] = i == 0   ? static_cast<uint8_t>(m_Config.SensorValue >> 8)
                         : i == 1 ? static_cast<uint8_t>(m_Config.SensorValue)
                                  : 0xFF;
            continue;
        }
        // Reads wrap at the end of the part, and the pointer stays where the read ended, ready for
        // the next one.
        pBuffer[i] = m_Eeprom[m_Pointer];
        m_Pointer = (m_Pointer + 1) % c_EepromBytes;
    }
    return static_cast<long>(SizeBytes);
}

// The level is read from the file again at every write, so a test can change it between writes.
bool CEmulatedI2cBus::_WriteProtected() const
{
    if (m_Config.WriteProtectFile.empty())
        return false;
    // An unreadable line counts as protected, as a pulled-up line would.
    std::FILE* pFile = std::fopen(m_Config.WriteProtectFile.c_str(), "r");
    if (!pFile)
        return true;
    // Any first character other than '0' counts as protected, an empty file's EOF included.
    const int Level = std::fgetc(pFile);
    std::fclose(pFile);
    return Level != '0';
}

void CEmulatedI2cBus::_StorePage(size_t PageStart)
{
    // Opened without truncation; if the file is missing or the seek fails, only the image holds
    // the new data.
    std::FILE* pFile = std::fopen(m_Config.EepromFile.c_str(), "r+b");
    if (!pFile)
        return;
    if (std::fseek(pFile, static_cast<long>(PageStart), SEEK_SET) == 0)
        std::fwrite(m_Eeprom.data() + PageStart, 1, c_PageBytes, pFile);
    std::fclose(pFile);
}

void CEmulatedI2cBus::_Log(const std::string& Line) const
{
    // Nothing is logged without a log file or for an empty line; each line opens the file in
    // append mode and closes it again.
    if (m_Config.LogFile.empty() || Line.empty())
        return;
    if (std::FILE* pFile = std::fopen(m_Config.LogFile.c_str(), "a"))
    {
        std::fprintf(pFile, "%s\n", Line.c_str());
        std::fclose(pFile);
    }
}
