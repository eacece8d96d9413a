/*
 * Covers how a CfgManager start chooses between the EEPROM and the file store, using the fixture's
 * fake bus, write-protect line, shell and log. An answering EEPROM with no file is used directly
 * and the file is removed. A failed probe or no bus runs on the file. With neither, a new blank
 * file store is formatted, and the next start uses it. When both exist, the file's values are
 * carried into the EEPROM once, except objects the EEPROM keeps as its own or that the file holds
 * erased. The file is then deleted, so the next start carries nothing over.
 */
#include "BootstrapFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ManagerDataStore;

namespace
{
// The start of a protected copy after a first start: version 1, table CRC
// 0xA59F, then the defaults 6 and 1 of the two protected objects.
const std::vector<uint8_t> c_FreshProtectedStart = {0x00, 0x01, 0xA5, 0x9F, 0x06, 0x01};
// Offsets of the two protected copies in the device image; the same six bytes are expected at
// each.
constexpr size_t c_MainCopy = 256;
constexpr size_t c_BackupCopy = 4224;

class StoreBootstrapTest : public BootstrapFixture
{
};
} // namespace

TEST_F(StoreBootstrapTest, EepromWithoutFileIsUsedAndNoFileIsLeft)
{
    auto pManager = Start(&I2c);

    EXPECT_TRUE(Log.Has("EEPROM Storage Enabled."));
    EXPECT_FALSE(Log.Has("Building Eeprom Data From File..."));
    EXPECT_FALSE(FileExists());
    // Even with no file present, start issues exactly one rm, the only shell event.
    EXPECT_EQ(std::vector<std::string>({"rm " + FileName}), Shell.Events);

    DataStore::IDataStore& Store = *pManager->GetDataStore();
    ASSERT_EQ(DataStore::e_Result_Success, Store.Write(c_Object_TLASerial, "11223344", 8, 0));
    Store.Process();
    // A later write goes straight to the EEPROM at offset 0x20, where the TLA serial lives, and no
    // file appears.
    EXPECT_EQ(Text("11223344"), Eeprom(0x20, 8));
    EXPECT_FALSE(FileExists());
}

TEST_F(StoreBootstrapTest, BlankEepromGetsVersionChecksumAndDefaults)
{
    auto pManager = Start(&I2c);

    // A blank EEPROM gets both protected copies formatted while the unprotected region stays all
    // 0xFF.
    EXPECT_EQ(c_FreshProtectedStart, Eeprom(c_MainCopy, 6));
    EXPECT_EQ(c_FreshProtectedStart, Eeprom(c_BackupCopy, 6));
    EXPECT_EQ(std::vector<uint8_t>(c_UnprotectedSizeBytes, 0xFF), Eeprom(0, c_UnprotectedSizeBytes));
    // A read falls back to the object's default (6 here) where it has one, and to erased bytes
    // where it has none.
    EXPECT_EQ(std::vector<uint8_t>{6}, ReadObject(*pManager->GetDataStore(), 0x20000001));
    EXPECT_EQ(std::vector<uint8_t>(8, 0xFF), ReadObject(*pManager->GetDataStore(), c_Object_TLASerial));
}

TEST_F(StoreBootstrapTest, EepromIsProtectedBeforeItsDriverWrites)
{
    std::vector<std::string> Timeline;
    I2c.pTimeline = &Timeline;
    WriteProtect.pTimeline = &Timeline;
    auto pManager = Start(&I2c);

    ASSERT_GE(Timeline.size(), 3u);
    // The probe is the first bus action and protecting the line the next, before any driver write;
    // one more enable than disable leaves it protected.
    EXPECT_EQ("probe 50:", Timeline[0]);
    EXPECT_EQ("protect", Timeline[1]);
    EXPECT_EQ(WriteProtect.Disables + 1, WriteProtect.Enables);
    EXPECT_TRUE(WriteProtect.bProtected);
}

TEST_F(StoreBootstrapTest, FileWithoutEepromIsUsedAndKept)
{
    WriteFile({{c_Object_PSUSerial, Text("55667788")}});
    I2c.ProbeResult = II2CDrv::e_I2C_NoAcknowledge;
    auto pManager = Start(&I2c);

    EXPECT_TRUE(Log.Has("Using File-based Persistent Storage!"));
    // No rm and no bus writes: the file is kept and the EEPROM is left alone.
    EXPECT_TRUE(Shell.Events.empty());
    EXPECT_EQ(0u, I2cCalls("write") + I2cCalls("writeread"));
    DataStore::IDataStore& Store = *pManager->GetDataStore();
    EXPECT_EQ(Text("55667788"), ReadObject(Store, c_Object_PSUSerial));

    ASSERT_EQ(DataStore::e_Result_Success, Store.Write(c_Object_TLASerial, "11223344", 8, 0));
    Store.Process();
    const std::vector<uint8_t> File = ReadWholeFile(FileName);
    ASSERT_EQ(c_NVMDeviceSizeBytes, File.size());
    // The file has the EEPROM's layout: TLA serial at 0x20, PSU serial at 0x7C.
    EXPECT_EQ(Text("11223344"), std::vector<uint8_t>(File.begin() + 0x20, File.begin() + 0x28));
    EXPECT_EQ(Text("55667788"), std::vector<uint8_t>(File.begin() + 0x7C, File.begin() + 0x84));
}

TEST_F(StoreBootstrapTest, ProbeThatFailsLeavesTheEepromOut)
{
    // A bus failure and a missing acknowledge both count as no EEPROM; either way the probe is the
    // only bus call made.
    for (const uint32_t Answer : {II2CDrv::e_I2C_Failure, II2CDrv::e_I2C_NoAcknowledge})
    {
        SCOPED_TRACE(Answer);
        WriteFile({});
        I2c.ProbeResult = Answer;
        I2c.Calls.clear();
        Log.Lines.clear();
        auto pManager = Start(&I2c);
        EXPECT_TRUE(Log.Has("Using File-based Persistent Storage!"));
        EXPECT_FALSE(Log.Has("EEPROM Storage Enabled."));
        ASSERT_EQ(1u, I2c.Calls.size());
        EXPECT_EQ("probe", I2c.Calls[0].Kind);
        EXPECT_EQ(c_EEPROMI2CAddress, I2c.Calls[0].Address);
    }
}

TEST_F(StoreBootstrapTest, NoBusRunsOnTheFile)
{
    WriteFile({{c_Object_TLASerial, Text("11223344")}});
    auto pManager = Start(nullptr);

    EXPECT_TRUE(Log.Has("No I2C bus: running without the EEPROM."));
    EXPECT_TRUE(Log.Has("Using File-based Persistent Storage!"));
    EXPECT_EQ(Text("11223344"), ReadObject(*pManager->GetDataStore(), c_Object_TLASerial));
    // Without a bus the write-protect line is never touched.
    EXPECT_EQ(0, WriteProtect.Enables + WriteProtect.Disables);
}

TEST_F(StoreBootstrapTest, NeitherEepromNorFileStartsBlankOnANewFile)
{
    // The same outcome is expected with no bus and with a bus where nothing answers the probe.
    for (II2CDrv* pBus : {static_cast<II2CDrv*>(nullptr), static_cast<II2CDrv*>(&I2c)})
    {
        SCOPED_TRACE(pBus ? "no EEPROM on the bus" : "no bus");
        std::remove(FileName.c_str());
        I2c.ProbeResult = II2CDrv::e_I2C_NoAcknowledge;
        Log.Lines.clear();
        auto pManager = Start(pBus);

        const std::string Blank = "No EEPROM and no " + FileName + ": the module starts blank, with a new file store.";
        ASSERT_TRUE(Log.Has(Blank));
        // Every occurrence of the blank-start line must be at notice priority.
        for (const CFakeSystemLog::Line_t& Line : Log.Lines)
        {
            if (Line.Text == Blank)
            {
                EXPECT_EQ(ISystemLog::e_Log_Notice, Line.Priority);
            }
        }
        const std::vector<uint8_t> File = ReadWholeFile(FileName);
        ASSERT_EQ(c_NVMDeviceSizeBytes, File.size());
        // The new file is formatted as a blank EEPROM would be, protected copy included.
        EXPECT_EQ(c_FreshProtectedStart,
                  std::vector<uint8_t>(File.begin() + c_MainCopy, File.begin() + c_MainCopy + 6));

        DataStore::IDataStore& Store = *pManager->GetDataStore();
        ASSERT_EQ(DataStore::e_Result_Success, Store.Write(c_Object_TLASerial, "11223344", 8, 0));
        Store.Process();
        // Resetting ends this start, so the next one reads the file it left.
        pManager.reset();

        // The next start finds the file and what was written to it.
        Log.Lines.clear();
        pManager = Start(pBus);
        EXPECT_TRUE(Log.Has("Using File-based Persistent Storage!"));
        EXPECT_EQ(Text("11223344"), ReadObject(*pManager->GetDataStore(), c_Object_TLASerial));
    }
}

TEST_F(StoreBootstrapTest, FileIsCarriedOverToTheEepromOnceAndRemoved)
{
    // Factory data on the EEPROM; a file from a unit that ran without it.
    WriteEeprom({{0x28000001, {0x11}},
                 {c_Object_TLASerial, Text("00000000")},
                 {c_Object_MACType2, {1, 2, 3, 4, 5, 6}},
                 {c_Object_LanSettings, {192, 0, 2, 10, 255, 255, 255, 0}}});
    WriteFile({{0x28000001, {0x77}},
               {0x28000003, {0x33}},
               {0x28000006, {0x66}},
               {c_Object_TLASerial, Text("11223344")},
               {0x28000010, Text("10101010")},
               {c_Object_PSUSerial, Text("55667788")},
               {c_Object_MACType1, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
               {0x20000001, {9}},
               {0x20000002, {8}},
               {c_Object_LanSettings, {198, 51, 100, 7, 255, 255, 255, 0}}});

    auto pManager = Start(&I2c);

    // Exact log order; only 0x2800000e is reported blank, as the file holds it erased, while
    // 0x28000001 and LanSettings, also not carried, are not listed.
    EXPECT_EQ(std::vector<std::string>({"_InitDataStore() Start", "Building Eeprom Data From File...",
                                        "Blank in the file, kept as the EEPROM holds them: 0x2800000e",
                                        "Done Building Eeprom Data from file.", "EEPROM Storage Enabled.",
                                        "_InitDataStore() Done"}),
              Log.Texts());
    EXPECT_FALSE(FileExists());
    // The carried-over file is removed through the shell with rm.
    EXPECT_EQ(std::vector<std::string>({"rm " + FileName}), Shell.Events);

    const Objects_t Expected = {
        {0x28000001, {0x11}}, // not carried: the EEPROM's
        {0x28000003, {0x33}},
        {0x28000006, {0x66}},
        {c_Object_TLASerial, Text("11223344")},
        {0x28000010, Text("10101010")},
        {c_Object_PSUSerial, Text("55667788")},
        {c_Object_MACType1, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
        {c_Object_MACType2, {1, 2, 3, 4, 5, 6}}, // erased in the file: the EEPROM's kept
        {0x20000001, {9}},
        {0x20000002, {8}},
        {c_Object_LanSettings, {192, 0, 2, 10, 255, 255, 255, 0}}, // not carried
    };
    for (const auto& Object : Expected)
    {
        SCOPED_TRACE(::testing::Message() << std::hex << Object.first);
        EXPECT_EQ(Object.second, ReadObject(*pManager->GetDataStore(), Object.first));
    }
    // The carried TLA serial is written to the EEPROM itself, not only held in memory.
    EXPECT_EQ(Text("11223344"), Eeprom(0x20, 8));

    // The next start finds no file and carries nothing over again.
    pManager.reset();
    Log.Lines.clear();
    pManager = Start(&I2c);
    // No file is left, so this start does no carry-over and still reads the carried values from
    // the EEPROM.
    EXPECT_FALSE(Log.Has("Building Eeprom Data From File..."));
    EXPECT_TRUE(Log.Has("EEPROM Storage Enabled."));
    EXPECT_EQ(Text("11223344"), ReadObject(*pManager->GetDataStore(), c_Object_TLASerial));
    EXPECT_EQ(std::vector<uint8_t>{9}, ReadObject(*pManager->GetDataStore(), 0x20000001));
}
