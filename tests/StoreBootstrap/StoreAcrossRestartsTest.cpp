#include "BootstrapFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ManagerDataStore;

namespace
{
enum Start_T
{
    e_Eeprom,    // the EEPROM answers
    e_NoBus,     // the bus did not open
    e_ProbeFails // the bus opened, nothing answered at 0x50
};

const char* StartName(Start_T Kind)
{
    return Kind == e_Eeprom ? "EEPROM" : Kind == e_NoBus ? "no bus" : "probe fails";
}

const Objects_t c_Factory = {
    {c_Object_SerialType1, Text("11112222")},
    {c_Object_TLASerial, Text("03912345")},
    {c_Object_PSUSerial, Text("55667788")},
    {c_Object_MACType1, {0x00, 0xC0, 0xFF, 0xEE, 0x00, 0x01}},
    {c_Object_MACType2, {0x02, 0xC0, 0xFF, 0xEE, 0x00, 0x02}},
    {c_Object_LanSettings, {192, 0, 2, 1, 255, 255, 255, 0}},
    {0x28000003, {0x33}},
    {0x20000001, {9}},
    {0x20000002, {8}},
};

class StoreAcrossRestartsTest : public BootstrapFixture
{
protected:
    std::unique_ptr<CfgManager> StartAs(Start_T Kind)
    {
        I2c.ProbeResult = Kind == e_ProbeFails ? II2CDrv::e_I2C_NoAcknowledge : II2CDrv::e_I2C_Success;
        return Start(Kind == e_NoBus ? nullptr : &I2c);
    }
};
} // namespace

// Starts without the EEPROM leave a file of their own behind; whatever the
// order, the EEPROM's serial numbers, MAC addresses and protected values
// survive. Only a serial number that a request wrote while the EEPROM was
// away is carried over.
TEST_F(StoreAcrossRestartsTest, EepromKeepsItsIdentityOverStartsWithoutIt)
{
    struct Case
    {
        const char* Name;
        std::vector<Start_T> Starts; // the last one finds the EEPROM again
        int WriteAt;                 // index of the start at which a request writes the TLA serial; -1: none
    };
    const std::vector<Case> Cases = {
        {"no bus, then EEPROM", {e_NoBus, e_Eeprom}, -1},
        {"probe fails, then EEPROM", {e_ProbeFails, e_Eeprom}, -1},
        {"EEPROM, no bus, EEPROM", {e_Eeprom, e_NoBus, e_Eeprom}, -1},
        {"EEPROM, probe fails, no bus, EEPROM", {e_Eeprom, e_ProbeFails, e_NoBus, e_Eeprom}, -1},
        {"EEPROM, no bus with a serial written, EEPROM", {e_Eeprom, e_NoBus, e_Eeprom}, 1},
        {"probe fails with a serial written, no bus, EEPROM", {e_ProbeFails, e_NoBus, e_Eeprom}, 0},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        std::remove(FileName.c_str());
        std::fill(I2c.Memory.begin(), I2c.Memory.begin() + c_NVMDeviceSizeBytes, 0xFF);
        WriteEeprom(c_Factory);
        const std::vector<uint8_t> Before = Eeprom(0, c_NVMDeviceSizeBytes);

        for (size_t i = 0; i < c.Starts.size(); ++i)
        {
            SCOPED_TRACE(StartName(c.Starts[i]));
            Log.Lines.clear();
            auto pManager = StartAs(c.Starts[i]);
            DataStore::IDataStore& Store = *pManager->GetDataStore();
            if (static_cast<int>(i) == c.WriteAt)
            {
                ASSERT_EQ(DataStore::e_Result_Success, Store.Write(c_Object_TLASerial, "04954321", 8, 0));
                Store.Process();
            }
            if (c.Starts[i] == e_Eeprom)
            {
                EXPECT_FALSE(FileExists());
                EXPECT_EQ(Text("55667788"), ReadObject(Store, c_Object_PSUSerial));
                EXPECT_EQ(std::vector<uint8_t>{9}, ReadObject(Store, 0x20000001));
            }
        }

        std::vector<uint8_t> Expected = Before;
        if (c.WriteAt >= 0)
            std::copy_n("04954321", 8, Expected.begin() + 0x20);
        EXPECT_EQ(Expected, Eeprom(0, c_NVMDeviceSizeBytes));
    }
}

// A unit without the EEPROM: its file is its identity, whether the bus opens
// or not.
TEST_F(StoreAcrossRestartsTest, FileUnitKeepsItsIdentityOverStartsWithoutTheEeprom)
{
    WriteFile(c_Factory);
    for (const Start_T Kind : {e_NoBus, e_ProbeFails, e_NoBus, e_ProbeFails})
    {
        SCOPED_TRACE(StartName(Kind));
        Log.Lines.clear();
        auto pManager = StartAs(Kind);
        EXPECT_TRUE(Log.Has("Using File-based Persistent Storage!"));
        for (const auto& Object : c_Factory)
        {
            SCOPED_TRACE(testing::Message() << std::hex << Object.first);
            EXPECT_EQ(Object.second, ReadObject(*pManager->GetDataStore(), Object.first));
        }
    }
}

// What a file holds as a newly formatted store would (erased bytes, or the
// default of an object that has one) is no value of the unit's and is not
// carried over; anything else is.
TEST_F(StoreAcrossRestartsTest, CarryOverTakesOnlyWhatTheFileHoldsAsWritten)
{
    WriteEeprom(c_Factory);
    WriteFile({{c_Object_PSUSerial, Text("77778888")},
               {c_Object_MACType2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
               {0x20000001, {6}},
               {0x20000002, {2}}});

    auto pManager = Start(&I2c);

    EXPECT_TRUE(Log.Has("Done Building Eeprom Data from file."));
    EXPECT_TRUE(Log.Has("Blank in the file, kept as the EEPROM holds them: 0x28000003 0x28000006 0x28000009 "
                        "0x28000010 0x2800000d 0x20000001"));
    const Objects_t Expected = {
        {0x28000003, {0x33}},
        {c_Object_TLASerial, Text("03912345")},
        {c_Object_PSUSerial, Text("77778888")},
        {c_Object_MACType1, {0x00, 0xC0, 0xFF, 0xEE, 0x00, 0x01}},
        {c_Object_MACType2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
        {0x20000001, {9}},
        {0x20000002, {2}},
    };
    for (const auto& Object : Expected)
    {
        SCOPED_TRACE(testing::Message() << std::hex << Object.first);
        EXPECT_EQ(Object.second, ReadObject(*pManager->GetDataStore(), Object.first));
    }
}
