// Runs with the I2C bus stand-in preloaded (see tests/stand-ins/i2c): the
// bootstrap reaches an emulated EEPROM through the real CLinuxI2c, EEPROM
// driver, write-protect line commands (pointed at a scratch GPIO folder),
// shell and clock.

#include "CfgManager.h"
#include "GPIOWPLDriver.h"
#include "IDataStore.h"
#include "LinuxI2c.h"
#include "LinuxPaceClock.h"
#include "LinuxShell.h"
#include "ManagerDataStore.h"
#include "fakes/CFakeSystemLog.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// The sanitizer runtime wants to be loaded first; here the stand-in is.
extern "C" const char* __asan_default_options()
{
    // Returned as the sanitizer's default options, this turns off only its load-order check.
    return "verify_asan_link_order=0";
}

using namespace ManagerDataStore;

namespace
{
// Runs CfgManager against the preloaded bus, with every path in a scratch directory. Members are
// built in declaration order, so Dir exists before the paths derived from it, and the gpio20
// folder is created before Line runs any command.
class StoreBootstrapStandInTest : public ::testing::Test
{
protected:
    // Points the bus, EEPROM image and WP variables at scratch files and clears the other three,
    // so nothing set by an earlier test or the environment carries over.
    StoreBootstrapStandInTest()
    {
        ::setenv("I2C_STANDIN_BUS", Bus.c_str(), 1);
        ::setenv("I2C_STANDIN_EEPROM", Eeprom.c_str(), 1);
        ::setenv("I2C_STANDIN_WP", Level.c_str(), 1);
        ::unsetenv("I2C_STANDIN_SENSOR");
        ::unsetenv("I2C_STANDIN_LOG");
        ::unsetenv("I2C_STANDIN_FUNCS");
    }

    // Starts the full manager on the given bus with the fixture's line driver, shell, log, file
    // path and clock.
    std::unique_ptr<CfgManager> Start(II2CDrv* pBus)
    {
        return std::make_unique<CfgManager>(pBus, &Options, &Line, &Shell, &Log, NVMFile, &Clock);
    }

    // Returns the first line of the fake GPIO value file, the level the line commands left, or an
    // empty string if the file does not exist yet.
    std::string LineLevel() const
    {
        std::ifstream File(Level);
        std::string Text;
        std::getline(File, Text);
        return Text;
    }

    CScratchDirectory Dir;
    const std::string Bus = Dir / "i2c-0";
    const std::string Eeprom = Dir / "eeprom.bin";
    const std::string Level = Dir / "gpio/gpio20/value";
    const std::string NVMFile = Dir / "VexT6NVM.bin";
    const bool bGpioFolder = std::filesystem::create_directories(Dir / "gpio/gpio20");

    // Rewrites the sysfs GPIO root in each command to the scratch gpio folder and runs it through
    // the shell, failing the test on a nonzero exit.
    CGPIOWPLDriver Line{[this](std::string Command)
                        {
                            const std::string Real = "/sys/class/gpio";
                            Command.replace(Command.find(Real), Real.size(), Dir / "gpio");
                            EXPECT_EQ(0, std::system(Command.c_str())) << Command;
                        }};
    Options_t Options;
    CLinuxShell Shell;
    CFakeSystemLog Log;
    CLinuxPaceClock Clock;
};
} // namespace

TEST_F(StoreBootstrapStandInTest, FileIsCarriedIntoTheEepromBehindItsWriteProtectLine)
{
    {
        // With no bus and no line driver the manager can only use the file, so this write leaves a
        // file for the real start to carry over.
        CfgManager FileOnly(static_cast<II2CDrv*>(nullptr), &Options, nullptr, &Shell, &Log, NVMFile, &Clock);
        ASSERT_EQ(DataStore::e_Result_Success, FileOnly.GetDataStore()->Write(c_Object_TLASerial, "11223344", 8, 0));
        FileOnly.GetDataStore()->Process();
    }
    ASSERT_EQ(0, ::access(NVMFile.c_str(), F_OK));

    CLinuxI2c I2c(Bus);
    auto pManager = Start(&I2c);

    EXPECT_TRUE(Log.Has("Done Building Eeprom Data from file."));
    EXPECT_TRUE(Log.Has("EEPROM Storage Enabled."));
    // Carrying over removes the file.
    EXPECT_NE(0, ::access(NVMFile.c_str(), F_OK));
    const std::vector<uint8_t> Image = ReadWholeFile(Eeprom);
    ASSERT_EQ(c_NVMDeviceSizeBytes, Image.size());
    EXPECT_EQ("11223344", std::string(Image.begin() + 0x20, Image.begin() + 0x28));
    // At offset 256 the protected copy starts with the same six bytes a first start writes.
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x01, 0xA5, 0x9F, 0x06, 0x01}),
              std::vector<uint8_t>(Image.begin() + 256, Image.begin() + 262));
    // The write-protect line ends at level 1 after the bootstrap's writes.
    EXPECT_EQ("1", LineLevel());

    // Written later through the manager's store, it lands on the part too.
    ASSERT_EQ(DataStore::e_Result_Success, pManager->GetDataStore()->Write(c_Object_PSUSerial, "55667788", 8, 0));
    pManager->GetDataStore()->Process();
    const std::vector<uint8_t> Later = ReadWholeFile(Eeprom);
    // The PSU serial lands at 0x7C in the EEPROM image, and the line is left at 1 again
    // afterwards.
    EXPECT_EQ("55667788", std::string(Later.begin() + 0x7C, Later.begin() + 0x84));
    EXPECT_EQ("1", LineLevel());
}

TEST_F(StoreBootstrapStandInTest, BusWithoutEepromRunsOnTheFile)
{
    ::unsetenv("I2C_STANDIN_EEPROM");
    CLinuxI2c I2c(Bus);
    auto pManager = Start(&I2c);

    // With the EEPROM variable unset the probe finds nothing, so the manager falls back to a blank
    // file store.
    EXPECT_TRUE(Log.Has("No EEPROM and no " + NVMFile + ": the module starts blank, with a new file store."));
    ASSERT_EQ(DataStore::e_Result_Success, pManager->GetDataStore()->Write(c_Object_TLASerial, "11223344", 8, 0));
    pManager->GetDataStore()->Process();
    const std::vector<uint8_t> Image = ReadWholeFile(NVMFile);
    ASSERT_EQ(c_NVMDeviceSizeBytes, Image.size());
    EXPECT_EQ("11223344", std::string(Image.begin() + 0x20, Image.begin() + 0x28));
}
