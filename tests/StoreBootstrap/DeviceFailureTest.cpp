#include "BootstrapFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ManagerDataStore;

namespace
{
class DeviceFailureTest : public BootstrapFixture
{
protected:
    // Every transfer after the probe fails.
    void BreakEepromReads()
    {
        I2c.Calls.clear();
        for (size_t Call = 2; Call < 10000; ++Call)
            I2c.FailCalls[Call] = II2CDrv::e_I2C_Failure;
    }

    void MendEeprom()
    {
        I2c.FailCalls.clear();
        I2c.bRefuseWrites = false;
        I2c.Calls.clear();
        Log.Lines.clear();
        Shell.Events.clear();
    }
};
} // namespace

TEST_F(DeviceFailureTest, UnreadableEepromGivesABlankStoreInMemoryAndIsLeftAlone)
{
    WriteEeprom({{c_Object_TLASerial, Text("11223344")}});
    const std::vector<uint8_t> Before = Eeprom(0, c_NVMDeviceSizeBytes);
    BreakEepromReads();

    auto pManager = Start(&I2c);

    EXPECT_TRUE(Log.Has("Cannot read the EEPROM: going on with a blank data store in memory, nothing will be kept."));
    EXPECT_TRUE(Log.Has("_InitDataStore() Done"));
    DataStore::IDataStore& Store = *pManager->GetDataStore();
    EXPECT_EQ(std::vector<uint8_t>(8, 0xFF), ReadObject(Store, c_Object_TLASerial));
    EXPECT_EQ(std::vector<uint8_t>{6}, ReadObject(Store, 0x20000001));
    ASSERT_EQ(DataStore::e_Result_Success, Store.Write(c_Object_PSUSerial, "55667788", 8, 0));
    EXPECT_EQ(DataStore::e_Result_Success, Store.Process());
    EXPECT_EQ(Text("55667788"), ReadObject(Store, c_Object_PSUSerial));

    // One failed read, and nothing ever written over what the EEPROM holds.
    EXPECT_EQ(1u, I2cCalls("writeread"));
    EXPECT_EQ(0u, I2cCalls("write"));
    EXPECT_EQ(Before, Eeprom(0, c_NVMDeviceSizeBytes));
}

TEST_F(DeviceFailureTest, UnreadableEepromKeepsTheFileForALaterCarryOver)
{
    WriteFile({{c_Object_TLASerial, Text("11223344")}});
    const std::vector<uint8_t> FileBefore = ReadWholeFile(FileName);
    BreakEepromReads();

    auto pManager = Start(&I2c);

    EXPECT_TRUE(Log.Has("Cannot read the EEPROM: " + FileName + " kept for the next start."));
    EXPECT_FALSE(Log.Has("Done Building Eeprom Data from file."));
    EXPECT_TRUE(Log.Has("Cannot read the EEPROM: going on with a blank data store in memory, nothing will be kept."));
    EXPECT_EQ(0u, I2cCalls("write"));
    pManager.reset();
    EXPECT_EQ(FileBefore, ReadWholeFile(FileName));

    MendEeprom();
    pManager = Start(&I2c);
    EXPECT_TRUE(Log.Has("Done Building Eeprom Data from file."));
    EXPECT_FALSE(FileExists());
    EXPECT_EQ(Text("11223344"), Eeprom(0x20, 8));
}

TEST_F(DeviceFailureTest, EepromRefusingWritesKeepsTheFileUntilTheCarryOverLands)
{
    WriteFile({{c_Object_TLASerial, Text("11223344")}, {c_Object_MACType1, {1, 2, 3, 4, 5, 6}}});
    I2c.bRefuseWrites = true;

    auto pManager = Start(&I2c);

    EXPECT_TRUE(Log.Has("Writing the EEPROM failed: " + FileName + " kept for the next start."));
    EXPECT_FALSE(Log.Has("Done Building Eeprom Data from file."));
    EXPECT_TRUE(FileExists());
    EXPECT_GT(I2cCalls("write"), 0u);
    pManager.reset();

    MendEeprom();
    pManager = Start(&I2c);
    EXPECT_TRUE(Log.Has("Done Building Eeprom Data from file."));
    EXPECT_FALSE(FileExists());
    EXPECT_EQ(Text("11223344"), Eeprom(0x20, 8));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6}), Eeprom(0x70, 6));
}
