/*
 * Tests how CfgManager's start copes with an EEPROM on the fake bus that fails, either because
 * reads break after the probe or because every page write is refused. Each test puts data on the
 * part or in the file, breaks the bus, starts the manager, and checks the log, the store's
 * contents and the recorded bus calls. Several tests then mend the bus and start again, to show
 * that the file was kept and is carried over once the part works. BreakEepromReads and MendEeprom
 * set how the fake bus treats later transfers, so they must come before the Start they are meant
 * to affect.
 */
#include "BootstrapFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        // Recorded calls are cleared before failures are set by call number. Calls 2 through 9999
        // fail, which leaves the first call, the probe, working.
        I2c.Calls.clear();
        for (size_t Call = 2; Call < 10000; ++Call)
            I2c.FailCalls[Call] = II2CDrv::e_I2C_Failure;
    }

    // Undoes both kinds of break, and clears recorded calls, log lines and shell events so that
    // checks after the next start see only that start.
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
    // The part holds a serial, so a blank value read back later shows that the store did not come
    // from the part.
    WriteEeprom({{c_Object_TLASerial, Text("11223344")}});
    const std::vector<uint8_t> Before = Eeprom(0, c_NVMDeviceSizeBytes);
    BreakEepromReads();

    auto pManager = Start(&I2c);

    EXPECT_TRUE(Log.Has("Cannot read the EEPROM: going on with a blank data store in memory, nothing will be kept."));
    EXPECT_TRUE(Log.Has("_InitDataStore() Done"));
    DataStore::IDataStore& Store = *pManager->GetDataStore();
    // The serial reads as eight 0xFF bytes and 0x20000001 reads as its default of 6, so the store
    // starts from defaults rather than from the part.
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

// Starts with a file and an unreadable part: the file must stay byte for byte. After mending, the
// next start carries it over, removes it, and puts the serial at 0x20 on the part.
TEST_F(DeviceFailureTest, UnreadableEepromKeepsTheFileForALaterCarryOver)
{
    WriteFile({{c_Object_TLASerial, Text("11223344")}});
    const std::vector<uint8_t> FileBefore = ReadWholeFile(FileName);
    BreakEepromReads();

    auto pManager = Start(&I2c);

    EXPECT_TRUE(Log.Has("Cannot read the EEPROM: " + FileName + " kept for the next start."));
    // The carry-over must not be reported as done when its target could not be read.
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
    // With writes refused, the file must survive even though page writes were tried; after
    // mending, both objects land at 0x20 and 0x70.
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

// A part that no longer takes writes, with its backup copy damaged, or new
// and blank: the manager still gets a store with what the part holds, and the
// store tries the writes again after waits of 1, 2, 4 ... s, not on every
// pass of the main loop.
TEST_F(DeviceFailureTest, EepromRefusingWritesServesWhatItHoldsAndRetriesAtABoundedPace)
{
    struct Case
    {
        const char* Name;
        bool bFactoryData;
    };
    for (const Case& c : {Case{"main copy valid, backup damaged", true}, Case{"blank", false}})
    {
        SCOPED_TRACE(c.Name);
        MendEeprom();
        // The part is reset to blank for each case, since the previous case left data on it.
        std::fill(I2c.Memory.begin(), I2c.Memory.begin() + c_NVMDeviceSizeBytes, 0xFF);
        if (c.bFactoryData)
        {
            WriteEeprom({{c_Object_TLASerial, Text("03912345")}, {c_Object_MACType1, {0, 0xC0, 0xFF, 0xEE, 0, 1}}});
            // Byte 100 of the backup copy is flipped; that copy starts at 4224, right after the
            // 3968-byte main copy at 256. The main copy stays valid and the backup does not.
            I2c.Memory[4224 + 100] ^= 0x01;
        }
        I2c.bRefuseWrites = true;
        // Retry times are measured on this clock, so it is reset before each start.
        Clock.Now = 0;

        auto pManager = Start(&I2c);
        DataStore::IDataStore& Store = *pManager->GetDataStore();
        // Failed writes must not leave the store dead; it still serves what the part holds, or
        // blank values on a blank part.
        EXPECT_NE(DataStore::e_State_Dead, Store.GetState());
        EXPECT_TRUE(pManager->HoldsUnitData());
        EXPECT_EQ(c.bFactoryData ? Text("03912345") : std::vector<uint8_t>(8, 0xFF),
                  ReadObject(Store, c_Object_TLASerial));
        const std::vector<uint8_t> Mac = {0, 0xC0, 0xFF, 0xEE, 0, 1};
        EXPECT_EQ(c.bFactoryData ? Mac : std::vector<uint8_t>(6, 0xFF), ReadObject(Store, c_Object_MACType1));
        EXPECT_EQ(std::vector<uint8_t>{6}, ReadObject(Store, 0x20000001));
        // The failure is logged once, at error priority, and is not repeated on each retry.
        ASSERT_EQ(1u, Log.Count("Writing the EEPROM failed"));
        for (const CFakeSystemLog::Line_t& Line : Log.Lines)
        {
            if (Line.Text.find("Writing the EEPROM failed") == 0)
            {
                EXPECT_EQ(ISystemLog::e_Log_Error, Line.Priority);
            }
        }

        // A minute of main-loop passes, ten a second, with a change to write.
        ASSERT_EQ(DataStore::e_Result_Success, Store.Write(c_Object_PSUSerial, "55667788", 8, 0));
        std::vector<uint32_t> Attempts;
        // 600 passes 100 ms apart. Attempts at 1000, 3000, 7000, 15000 and 31000 leave gaps of 2,
        // 4, 8 and 16 s after the first at 1 s; the next one, at 63000, falls outside this minute.
        for (Clock.Now = 0; Clock.Now < 60000; Clock.Now += 100)
        {
            const size_t Before = I2cCalls("write");
            Store.Process();
            if (I2cCalls("write") > Before)
                Attempts.push_back(Clock.Now);
        }
        EXPECT_EQ((std::vector<uint32_t>{1000, 3000, 7000, 15000, 31000}), Attempts);
        EXPECT_EQ(Text("55667788"), ReadObject(Store, c_Object_PSUSerial));

        // The part takes writes again: the next retry lands everything.
        I2c.bRefuseWrites = false;
        // The loop runs up to 63000 inclusive, which is the next retry (31000 + 32000), now with
        // writes accepted.
        for (; Clock.Now <= 63000; Clock.Now += 100)
            Store.Process();
        EXPECT_TRUE(Log.Has("Writing the EEPROM works again."));
        EXPECT_EQ(Text("55667788"), Eeprom(0x7C, 8));
        // After recovery both copies are identical, so the damaged backup was rewritten as well.
        EXPECT_EQ(Eeprom(256, 3968), Eeprom(4224, 3968));
        EXPECT_EQ((std::vector<uint8_t>{0x00, 0x01, 0xA5, 0x9F, 0x06, 0x01}), Eeprom(256, 6));
    }
}

// The one-shot check at boot: on a store that only stands in for an EEPROM
// that cannot be read it changes nothing and says so; on a blank part that
// reads fine (a new unit) its blank LAN settings rightly ask for DHCP.
TEST_F(DeviceFailureTest, CheckAtBootRefusesAStandInButSetsUpABlankUnit)
{
    struct Case
    {
        const char* Name;
        bool bReadsFail;
    };
    for (const Case& c : {Case{"EEPROM whose reads fail", true}, Case{"blank EEPROM of a new unit", false}})
    {
        SCOPED_TRACE(c.Name);
        MendEeprom();
        if (c.bReadsFail)
            BreakEepromReads();
        // The shell reports a static LAN setup, so a DHCP switch in the events shows that
        // CheckAtBoot changed it.
        Shell.Outputs = {{"uci get network.lan.proto", "static\n"},
                         {"uci get network.lan.ipaddr", "192.0.2.1\n"},
                         {"uci get network.lan.netmask", "255.255.255.0\n"}};
        auto pManager = Start(&I2c);
        // Events and log are cleared after Start, so the checks below see only what CheckAtBoot
        // did.
        Shell.Events.clear();
        Log.Lines.clear();

        EXPECT_EQ(!c.bReadsFail, pManager->HoldsUnitData());
        EXPECT_EQ(!c.bReadsFail, pManager->CheckAtBoot());

        const bool bDhcp =
            std::find(Shell.Events.begin(), Shell.Events.end(), "uci set network.lan.proto=dhcp") != Shell.Events.end();
        EXPECT_EQ(!c.bReadsFail, bDhcp);
        if (c.bReadsFail)
        {
            EXPECT_TRUE(Shell.Events.empty());
            ASSERT_EQ(1u, Log.Lines.size());
            EXPECT_EQ(ISystemLog::e_Log_Error, Log.Lines[0].Priority);
            EXPECT_EQ("CheckCfg not run: the data store is a blank stand-in, not the unit's data (its device cannot "
                      "be read); network and Wi-Fi left as they are.",
                      Log.Lines[0].Text);
        }
    }
}
