// Runs with the I2C bus stand-in preloaded (see tests/stand-ins/i2c), so the
// real i2c-dev calls of CLinuxI2c reach an emulated EEPROM and sensor.

#include "GPIOWPLDriver.h"
#include "I2CEEPROMDriver.h"
#include "LinuxI2c.h"

#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

// The sanitizer runtime wants to be loaded first; here the stand-in is.
extern "C" const char* __asan_default_options()
{
    return "verify_asan_link_order=0";
}

namespace
{
// Reads a text file as lines; a missing file gives an empty list.
std::vector<std::string> Lines(const std::string& Path)
{
    std::ifstream File(Path);
    std::vector<std::string> Result;
    for (std::string Line; std::getline(File, Line);)
        Result.push_back(Line);
    return Result;
}

class LinuxI2cStandInTest : public ::testing::Test
{
protected:
    LinuxI2cStandInTest()
    {
        ::setenv("I2C_STANDIN_BUS", Bus.c_str(), 1);
        ::setenv("I2C_STANDIN_EEPROM", Eeprom.c_str(), 1);
        ::setenv("I2C_STANDIN_SENSOR", "0x1234", 1);
        ::setenv("I2C_STANDIN_WP", Level.c_str(), 1);
        ::setenv("I2C_STANDIN_LOG", LogFile.c_str(), 1);
        ::unsetenv("I2C_STANDIN_FUNCS");
        ::unsetenv("I2C_STANDIN_EEPROM_FAIL");
    }

    CScratchDirectory Dir;
    const std::string Bus = Dir / "i2c-0";
    const std::string Eeprom = Dir / "eeprom.bin";
    const std::string Level = Dir / "gpio/gpio20/value";
    const std::string LogFile = Dir / "bus.log";
    // Declared before Line, so the GPIO folder exists before Line runs its construction commands.
    const bool bGpioFolder = std::filesystem::create_directories(Dir / "gpio/gpio20");

    // The real write-protect commands, pointed at a scratch copy of the GPIO
    // folder.
    CGPIOWPLDriver Line{[this](std::string Command)
                        {
                            // The /sys/class/gpio part of each command is rewritten to the scratch
                            // folder and run through the shell, so the echo really writes files
                            // such as Level.
                            const std::string Real = "/sys/class/gpio";
                            Command.replace(Command.find(Real), Real.size(), Dir / "gpio");
                            EXPECT_EQ(0, std::system(Command.c_str())) << Command;
                        }};
};
} // namespace

TEST_F(LinuxI2cStandInTest, ProbeTellsWhichDevicesAnswer)
{
    struct Case_t
    {
        uint16_t Address;
        uint32_t Expected;
    };
    // 0x50 is the EEPROM and 0x4D the sensor, and both answer with 1. Silent addresses give 3, and
    // 0x80, above 0x7F, gives 2.
    const Case_t Cases[] = {{0x50, 1}, {0x4D, 1}, {0x51, 3}, {0x00, 3}, {0x80, 2}};
    CLinuxI2c I2c(Bus);
    for (const auto& Case : Cases)
        EXPECT_EQ(Case.Expected, I2c.Probe(Case.Address)) << "address " << Case.Address;

    ::unsetenv("I2C_STANDIN_EEPROM");
    CLinuxI2c Bare(Bus);
    // Without an EEPROM image set, 0x50 no longer answers.
    EXPECT_EQ(3u, Bare.Probe(0x50));
}

TEST_F(LinuxI2cStandInTest, EepromRoundTripThroughDriverLowersLineAroundEachPage)
{
    CLinuxI2c I2c(Bus);
    CI2CEEPROMDriver Driver(&I2c, 0x50, 8192, &Line);
    std::vector<uint8_t> Data(40);
    std::iota(Data.begin(), Data.end(), 1);

    // 40 bytes at 20 cross the page at 32, so 12 bytes go first and then 28, which start with
    // value 13, 0x0d.
    ASSERT_EQ(1u, Driver.Write(20, Data.data(), Data.size()));
    std::vector<uint8_t> Back(Data.size());
    ASSERT_EQ(1u, Driver.Read(20, Back.data(), Back.size()));

    EXPECT_EQ(Data, Back);
    const auto Stored = ReadWholeFile(Eeprom);
    ASSERT_EQ(8192u, Stored.size());
    EXPECT_TRUE(std::equal(Data.begin(), Data.end(), Stored.begin() + 20));
    EXPECT_EQ(0xFF, Stored[19]);
    EXPECT_EQ(0xFF, Stored[60]);
    // Line's commands wrote the level file for real, and it must end at 1.
    EXPECT_EQ("1", Lines(Level).at(0)) << "the line must end raised";
    const auto Log = Lines(LogFile);
    ASSERT_EQ(4u, Log.size());
    EXPECT_EQ(0u, Log[0].find("write 50: 00 14 01 02")) << Log[0];
    EXPECT_EQ(0u, Log[1].find("write 50: 00 20 0d 0e")) << Log[1];
    // The read splits into 32 and 8 bytes: 0x14 is 20 and 0x34 is 52.
    EXPECT_EQ("writeread 50: 00 14 -> 32", Log[2]);
    EXPECT_EQ("writeread 50: 00 34 -> 8", Log[3]);
}

// The faults a test can ask of the emulated part: the probe still answers,
// and only the named kind of data transfer fails.
TEST_F(LinuxI2cStandInTest, EepromFaultsFailOnlyTheNamedTransfers)
{
    struct Case_t
    {
        const char* Faults;
        uint32_t Write;
        uint32_t Read;
    };
    const Case_t Cases[] = {{"", 1, 1}, {"read", 1, 2}, {"write", 2, 1}, {"read write", 2, 2}};
    // Both the level file and its setting are removed, so write protect plays no part in these
    // cases.
    std::filesystem::remove(Level);
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Faults);
        ::setenv("I2C_STANDIN_EEPROM_FAIL", Case.Faults, 1);
        ::unsetenv("I2C_STANDIN_WP");
        CLinuxI2c I2c(Bus);
        CI2CEEPROMDriver Driver(&I2c, 0x50, 8192, nullptr);
        EXPECT_EQ(1u, I2c.Probe(0x50));
        const uint8_t Data[4] = {1, 2, 3, 4};
        EXPECT_EQ(Case.Write, Driver.Write(0, Data, sizeof Data));
        uint8_t Back[4] = {};
        EXPECT_EQ(Case.Read, Driver.Read(0, Back, sizeof Back));
        // A failed write leaves the first image byte at 0xFF. The image is removed after each case
        // so the next one starts blank.
        EXPECT_EQ(Case.Write == 1 ? 1 : 0xFF, ReadWholeFile(Eeprom).at(0));
        std::filesystem::remove(Eeprom);
    }
    EXPECT_EQ("write 50: 00 00 01 02 03 04 fail", Lines(LogFile).at(7));
}

TEST_F(LinuxI2cStandInTest, ProtectedEepromAcknowledgesButKeepsOldData)
{
    CLinuxI2c I2c(Bus);
    // Line's construction left the level file at 1, and with no line driver nothing lowers it, so
    // the part stays protected.
    CI2CEEPROMDriver Unguarded(&I2c, 0x50, 8192, nullptr);
    const uint8_t Data[4] = {1, 2, 3, 4};

    EXPECT_EQ(1u, Unguarded.Write(0, Data, sizeof Data));

    uint8_t Back[4] = {};
    EXPECT_EQ(1u, Unguarded.Read(0, Back, sizeof Back));
    // The write was acknowledged, but the data is still the blank 0xFF.
    EXPECT_EQ(std::vector<uint8_t>(4, 0xFF), std::vector<uint8_t>(Back, Back + 4));
    EXPECT_EQ("write 50: 00 00 01 02 03 04 protected", Lines(LogFile).at(0));
}

TEST_F(LinuxI2cStandInTest, UnsplitWriteRollsOverWithinItsPage)
{
    CLinuxI2c I2c(Bus);
    // Lowers the line directly so that the raw write below is not blocked.
    Line.DisableWriteProtect();
    // Address 0x003E, then four data bytes, sent unsplit across the page end at 0x40.
    const uint8_t Message[] = {0x00, 0x3E, 1, 2, 3, 4};

    EXPECT_EQ(1u, I2c.Write(0x50, Message, sizeof Message));

    const auto Stored = ReadWholeFile(Eeprom);
    EXPECT_EQ(1, Stored[0x3E]);
    EXPECT_EQ(2, Stored[0x3F]);
    // Bytes past 0x3F wrap to 0x20, the start of the same 32-byte page, and 0x40 is left
    // untouched.
    EXPECT_EQ(3, Stored[0x20]);
    EXPECT_EQ(4, Stored[0x21]);
    EXPECT_EQ(0xFF, Stored[0x40]);
}

TEST_F(LinuxI2cStandInTest, SensorGivesValueHighByteFirst)
{
    CLinuxI2c I2c(Bus);
    uint8_t Value[2] = {};
    EXPECT_EQ(1u, I2c.Read(0x4D, Value, sizeof Value));
    EXPECT_EQ(0x12, Value[0]);
    EXPECT_EQ(0x34, Value[1]);

    ::unsetenv("I2C_STANDIN_SENSOR");
    CLinuxI2c Bare(Bus);
    // Without a sensor value the read fails with 2.
    EXPECT_EQ(2u, Bare.Read(0x4D, Value, sizeof Value));
}

TEST_F(LinuxI2cStandInTest, TransfersToSilentAddressFail)
{
    CLinuxI2c I2c(Bus);
    uint8_t Bytes[4] = {0, 0, 0, 0};
    EXPECT_EQ(2u, I2c.Write(0x51, Bytes, sizeof Bytes));
    EXPECT_EQ(2u, I2c.Read(0x51, Bytes, sizeof Bytes));
    EXPECT_EQ(2u, I2c.WriteRead(0x51, Bytes, 2, Bytes, 2));
    EXPECT_EQ(2u, I2c.Write(0x80, Bytes, sizeof Bytes));
}

TEST_F(LinuxI2cStandInTest, AdapterWithoutPlainI2cIsRefused)
{
    ::setenv("I2C_STANDIN_FUNCS", "0x08000000", 1);
    try
    {
        CLinuxI2c I2c(Bus);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& Error)
    {
        EXPECT_STREQ("Device is not a functional I2C Device.", Error.what());
    }
}
