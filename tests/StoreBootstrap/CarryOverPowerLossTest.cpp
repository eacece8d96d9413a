// Power cut at every EEPROM page write of a start that carries a file over
// into the EEPROM, in every way a page can be left; the start after it must
// finish the carry-over and leave the identity whole.

#include "BootstrapFixture.h"
#include "Crc16.h"
#include "fakes/FakeEepromBus.h"
#include "fakes/FakeNVMDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace ManagerDataStore;

namespace
{
struct Case
{
    const char* Name;
    Objects_t Eeprom; // written before; empty: a blank part
    Objects_t File;   // what the file holds as written
    Objects_t Final;  // what the store reads once the carry-over is done
    Objects_t Kept;   // bytes on the part that no cut may touch
    // One way of cutting per page write, in turn, instead of every way at
    // every write: the formatting of a blank part, swept in every way through
    // the driver's pages by the store's own tests, takes most of the writes.
    bool bOneWayPerWrite;
};

const std::vector<uint8_t> c_Mac1 = {0x00, 0xC0, 0xFF, 0xEE, 0x00, 0x01};
const std::vector<uint8_t> c_Mac2 = {0x02, 0xC0, 0xFF, 0xEE, 0x00, 0x02};

const std::vector<Case> c_Cases = {
    {"EEPROM with factory data, file of a start without it",
     {{c_Object_TLASerial, Text("03912345")},
      {c_Object_PSUSerial, Text("55667788")},
      {c_Object_MACType1, c_Mac1},
      {c_Object_MACType2, c_Mac2},
      {0x20000001, {9}},
      {0x20000002, {8}}},
     {{c_Object_TLASerial, Text("04954321")}, {0x28000003, {0x44}}, {0x20000002, {5}}},
     {{c_Object_TLASerial, Text("04954321")},
      {c_Object_PSUSerial, Text("55667788")},
      {c_Object_MACType1, c_Mac1},
      {c_Object_MACType2, c_Mac2},
      {0x28000003, {0x44}},
      {0x20000001, {9}},
      {0x20000002, {5}}},
     {{c_Object_PSUSerial, Text("55667788")}, {c_Object_MACType1, c_Mac1}, {c_Object_MACType2, c_Mac2}},
     false},
    {"blank EEPROM, file of a unit that ran without one",
     {},
     {{c_Object_TLASerial, Text("03912345")},
      {c_Object_PSUSerial, Text("55667788")},
      {c_Object_MACType1, c_Mac1},
      {0x20000001, {9}}},
     {{c_Object_TLASerial, Text("03912345")},
      {c_Object_PSUSerial, Text("55667788")},
      {c_Object_MACType1, c_Mac1},
      {0x20000001, {9}},
      {0x20000002, {1}}},
     {},
     true},
};

const std::vector<CFakeNVMDevice::Tear_T> c_Tears = {CFakeNVMDevice::e_Tear_HalfLands, CFakeNVMDevice::e_Tear_Erased,
                                                     CFakeNVMDevice::e_Tear_Garbage};

bool BothCopiesValidAndEqual(const std::vector<uint8_t>& Image)
{
    const size_t Copy = 3968;
    const uint8_t* pMain = &Image[256];
    const uint16_t Crc = static_cast<uint16_t>((pMain[Copy - 2] << 8) | pMain[Copy - 1]);
    return Crc16(pMain, Copy - 2) == Crc && std::equal(pMain, pMain + Copy, &Image[256 + Copy]);
}

uint32_t OffsetOf(uint32_t ObjectId)
{
    for (const DataStore::DataObject_T& Object : c_Objects)
        if (Object.ObjectID == ObjectId)
            return Object.ObjectLocation.Location;
    return 0;
}

class CarryOverPowerLossTest : public BootstrapFixture
{
protected:
    // One start on Memory; returns how many page writes had reached it when
    // the file was removed (0: it was not).
    size_t StartOn(CFakeNVMDevice& Memory)
    {
        size_t WritesAtRemoval = 0;
        Shell.OnCommand = [&](const std::string& Command)
        {
            if (Command == "rm " + FileName && std::remove(FileName.c_str()) == 0)
                WritesAtRemoval = Memory.Writes;
            return std::string();
        };
        {
            CFakeEepromBus Bus(Memory);
            Start(&Bus);
        }
        Shell.OnCommand = [this](const std::string& Command)
        {
            if (Command == "rm " + FileName)
                std::remove(FileName.c_str());
            return std::string();
        };
        return WritesAtRemoval;
    }

    void PutFile(const std::vector<uint8_t>& Bytes)
    {
        std::ofstream(FileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    }
};
} // namespace

TEST_F(CarryOverPowerLossTest, EveryCutDuringTheCarryOverIsFinishedByTheNextStart)
{
    size_t Points = 0;
    for (const Case& c : c_Cases)
    {
        SCOPED_TRACE(c.Name);
        CFakeNVMDevice Factory(c_NVMDeviceSizeBytes);
        if (!c.Eeprom.empty())
            WriteObjects(Factory, c.Eeprom);
        WriteFile(c.File);
        const std::vector<uint8_t> FileBytes = ReadWholeFile(FileName);

        CFakeNVMDevice Reference(Factory.Image);
        const size_t WritesAtRemoval = StartOn(Reference);
        ASSERT_GT(WritesAtRemoval, 0u);
        ASSERT_FALSE(FileExists());

        for (size_t Write = 1; Write <= Reference.Writes; ++Write)
            for (int Kind = -1; Kind < static_cast<int>(c_Tears.size()); ++Kind)
            {
                if (c.bOneWayPerWrite && static_cast<int>(Write % (c_Tears.size() + 1)) != Kind + 1)
                    continue;
                SCOPED_TRACE(testing::Message() << "cut " << (Kind < 0 ? "after" : "during") << " page write " << Write
                                                << (Kind >= 0 ? ", tear kind " : "") << Kind);
                PutFile(FileBytes);
                CFakeNVMDevice Cut(Factory.Image);
                if (Kind < 0)
                    Cut.FreezeAfterWrite = Write;
                else
                {
                    Cut.TearWrite = Write;
                    Cut.Tear = c_Tears[static_cast<size_t>(Kind)];
                }
                StartOn(Cut);
                ASSERT_TRUE(Cut.PowerWasCut());
                ++Points;
                for (const auto& Object : c.Kept)
                {
                    const uint32_t At = OffsetOf(Object.first);
                    EXPECT_EQ(Object.second, std::vector<uint8_t>(Cut.Image.begin() + At,
                                                                  Cut.Image.begin() + At + Object.second.size()));
                }

                // Power comes back. The file is still there unless it was
                // removed before the cut.
                if (Write <= WritesAtRemoval)
                    PutFile(FileBytes);
                else
                    std::remove(FileName.c_str());
                CFakeNVMDevice Next(Cut.Image);
                CFakeEepromBus Bus(Next);
                auto pManager = Start(&Bus);
                EXPECT_FALSE(FileExists());
                for (const auto& Object : c.Final)
                {
                    SCOPED_TRACE(testing::Message() << std::hex << Object.first);
                    EXPECT_EQ(Object.second, ReadObject(*pManager->GetDataStore(), Object.first));
                }
                EXPECT_TRUE(BothCopiesValidAndEqual(Next.Image));
                if (HasFailure())
                    return;
            }
    }
    EXPECT_GT(Points, 250u);
}
