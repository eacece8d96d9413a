#include "StoreFixtures.h"
#include "fakes/FakeNVMDevice.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

using namespace StoreFixtures;

namespace
{
constexpr uint32_t c_Setting = 0x20000001;
constexpr uint32_t c_Mode = 0x20000002;
constexpr uint32_t c_Triple = 0x20000003; // three 4-byte elements
constexpr uint32_t c_Block = 0x20000004;  // 40 bytes: spans two 32-byte groups of the image
constexpr uint32_t c_Filler = 0x20000005;
constexpr uint32_t c_Tail = 0x20000006; // the last two data bytes: shares its chunk with the copy's CRC
constexpr uint32_t c_FillerBytes = c_DataBytes - (1 + 1 + 12 + 40 + 2);

const std::vector<DataObject_T> c_FirstTable = {
    Unprotected(0x28000009, 8, 0x20), Unprotected(0x2800000A, 32, 0x40), Protected(c_Setting, 1),
    Protected(c_Mode, 1),             Protected(c_Triple, 4, 3),         Protected(c_Block, 40),
    Protected(c_Filler, c_FillerBytes), Protected(c_Tail, 2),
};

std::vector<DataObject_T> SecondTable()
{
    std::vector<DataObject_T> Table = c_FirstTable;
    Table.push_back(Unprotected(0x28000011, 8, 0x84));
    return Table;
}
const std::vector<DataObject_T> c_SecondTable = SecondTable();

const uint8_t c_SettingDefault[] = {6};
const uint8_t c_ModeDefault[] = {1};
const uint8_t c_TailDefault[] = {0xAB, 0xCD};
const std::vector<Default_T> c_Defaults = {
    {c_Setting, 0, c_SettingDefault, 1}, {c_Mode, 0, c_ModeDefault, 1}, {c_Tail, 0, c_TailDefault, 2}};

typedef std::pair<uint32_t, uint32_t> Element_t; // object id, index
typedef std::map<Element_t, std::vector<uint8_t>> Values_t;

struct Write_t
{
    uint32_t ObjectID;
    uint32_t Index;
    std::vector<uint8_t> Data;
};

// One step of a unit's life: some writes followed by Process, or a restart
// on a new table or version.
struct Stage_t
{
    const char* Name;
    bool bRestart;
    const std::vector<DataObject_T>* pTable; // in force during and after the stage
    uint16_t Version;
    std::vector<Write_t> Writes;
};

std::vector<uint8_t> Pattern(size_t SizeBytes, uint8_t Seed)
{
    std::vector<uint8_t> Bytes(SizeBytes);
    for (size_t i = 0; i < SizeBytes; ++i)
        Bytes[i] = static_cast<uint8_t>(Seed + 7 * i);
    return Bytes;
}

const std::vector<Stage_t> c_Stages = {
    {"serial number and a setting", false, &c_FirstTable, 1,
     {{0x28000009, 0, Pattern(8, '1')}, {c_Setting, 0, {0x11}}}},
    {"several objects over two groups", false, &c_FirstTable, 1,
     {{c_Triple, 0, Pattern(4, 1)}, {c_Triple, 2, Pattern(4, 10)}, {c_Block, 0, Pattern(40, 100)}}},
    {"the tail next to the CRC", false, &c_FirstTable, 1, {{c_Tail, 0, {0x12, 0x34}}, {c_Mode, 0, {0x22}}}},
    {"an unchanged value beside changed ones", false, &c_FirstTable, 1,
     {{c_Setting, 0, {0x11}}, {c_Triple, 1, Pattern(4, 20)}, {0x2800000A, 0, Pattern(32, 50)}}},
    {"restart with a changed object table", true, &c_SecondTable, 1, {}},
    {"changes after the restart", false, &c_SecondTable, 1,
     {{c_Setting, 0, {0x55}}, {c_Block, 0, Pattern(40, 200)}}},
    {"restart with a new version", true, &c_SecondTable, 2, {}},
};

const std::vector<Element_t> c_ProtectedElements = {{c_Setting, 0}, {c_Mode, 0},   {c_Triple, 0}, {c_Triple, 1},
                                                   {c_Triple, 2},  {c_Block, 0},  {c_Filler, 0}, {c_Tail, 0}};

// What each protected element must hold after each stage, worked out
// without the store.
std::vector<Values_t> ExpectedValues(const Values_t& Start)
{
    std::vector<Values_t> Values = {Start};
    for (const Stage_t& Stage : c_Stages)
    {
        Values_t Next = Values.back();
        for (const Write_t& Write : Stage.Writes)
            if (Next.count({Write.ObjectID, Write.Index}))
                Next[{Write.ObjectID, Write.Index}] = Write.Data;
        if (Stage.bRestart)
            for (const Default_T& Default : c_Defaults)
            {
                const auto* p = static_cast<const uint8_t*>(Default.pData);
                Next[{Default.ObjectID, Default.Index}] = std::vector<uint8_t>(p, p + Default.SizeBytes);
            }
        Values.push_back(Next);
    }
    return Values;
}

Values_t DefaultsOnBlank()
{
    Values_t Values;
    for (const Element_t& Element : c_ProtectedElements)
        Values[Element] = std::vector<uint8_t>(Element.first == c_Filler ? c_FillerBytes
                                               : Element.first == c_Tail ? 2
                                               : Element.first == c_Block ? 40
                                               : Element.first == c_Triple ? 4
                                                                          : 1,
                                               0xFF);
    Values[{c_Setting, 0}] = {6};
    Values[{c_Mode, 0}] = {1};
    Values[{c_Tail, 0}] = {0xAB, 0xCD};
    return Values;
}

Values_t ReadValues(IDataStore& Store)
{
    Values_t Values;
    for (const Element_t& Element : c_ProtectedElements)
        Values[Element] = ReadElement(Store, Element.first, Element.second);
    return Values;
}

// Plays the stages on Device; returns the device's write count after the
// first construction and after each stage.
std::vector<size_t> RunScenario(CFakeNVMDevice& Device)
{
    std::vector<size_t> StageEnds;
    auto Store = MakeStore(Device, c_FirstTable, c_Defaults);
    StageEnds.push_back(Device.Writes);
    for (const Stage_t& Stage : c_Stages)
    {
        if (Stage.bRestart)
        {
            Store.reset();
            Store = MakeStore(Device, *Stage.pTable, c_Defaults, Stage.Version);
        }
        for (const Write_t& Write : Stage.Writes)
            EXPECT_EQ(Store->Write(Write.ObjectID, Write.Data.data(), Write.Data.size(), Write.Index),
                      e_Result_Success);
        Store->Process();
        StageEnds.push_back(Device.Writes);
    }
    return StageEnds;
}

enum CutMode_T
{
    e_StopAfter,
    e_TearDuring
};

void Arm(CFakeNVMDevice& Device, CutMode_T Mode, size_t Write)
{
    if (Mode == e_StopAfter)
        Device.FreezeAfterWrite = Write;
    else
        Device.TearWrite = Write;
}

struct Sweep_t
{
    const std::vector<DataObject_T>* pTable;
    uint16_t Version;
    const Values_t* pOld;
    const Values_t* pNew;
    size_t Points = 0;
    size_t RepairPoints = 0;
};

// Starts a store on what reached the device and checks the promise: one copy
// was valid, every protected element reads all-old or all-new, and the store
// leaves both copies valid and equal. With bCutRepair, power is also cut at
// every write of that start, and the start after it is checked again.
void CheckRecovery(const std::vector<uint8_t>& Image, Sweep_t& Sweep, bool bCutRepair)
{
    ASSERT_TRUE(CopyIsValid(Image, c_MainOffset) || CopyIsValid(Image, c_BackupOffset)) << "no valid copy";
    CFakeNVMDevice Device(Image);
    auto Store = MakeStore(Device, *Sweep.pTable, c_Defaults, Sweep.Version);
    const Values_t Values = ReadValues(*Store);
    EXPECT_TRUE(Values == *Sweep.pOld || Values == *Sweep.pNew) << "protected objects hold neither old nor new";
    EXPECT_EQ(Store->GetState(), e_State_Valid);
    EXPECT_TRUE(CopyIsValid(Device.Image, c_MainOffset));
    EXPECT_EQ(CopyAt(Device.Image, c_MainOffset), CopyAt(Device.Image, c_BackupOffset));
    if (!bCutRepair)
        return;
    for (size_t Write = 1; Write <= Device.Writes; ++Write)
        for (CutMode_T Mode : {e_StopAfter, e_TearDuring})
        {
            SCOPED_TRACE(testing::Message() << "repair cut " << (Mode == e_StopAfter ? "after" : "during")
                                            << " write " << Write);
            CFakeNVMDevice Cut(Image);
            Arm(Cut, Mode, Write);
            MakeStore(Cut, *Sweep.pTable, c_Defaults, Sweep.Version);
            ASSERT_TRUE(Cut.PowerWasCut());
            ++Sweep.RepairPoints;
            CheckRecovery(Cut.Image, Sweep, false);
        }
}

// Cuts power at every write of the scenario played from Start, in both
// modes, and checks each outcome. Returns the number of points tried.
size_t SweepScenario(const std::vector<uint8_t>& Start, const std::set<size_t>& FailWrites, const Values_t& First)
{
    CFakeNVMDevice Reference(Start);
    Reference.FailWrites = FailWrites;
    const std::vector<size_t> StageEnds = RunScenario(Reference);
    for (size_t s = 1; s < StageEnds.size(); ++s)
        EXPECT_GE(StageEnds[s], StageEnds[s - 1]) << c_Stages[s - 1].Name;
    const std::vector<Values_t> Expected = ExpectedValues(First);

    size_t Points = 0;
    size_t RepairPoints = 0;
    for (size_t Write = 1; Write <= Reference.Writes; ++Write)
    {
        if (FailWrites.count(Write))
            continue;
        size_t Stage = 0;
        while (StageEnds[Stage] < Write)
            ++Stage;
        const Stage_t* pStage = Stage == 0 ? nullptr : &c_Stages[Stage - 1];
        Sweep_t Sweep{pStage ? pStage->pTable : &c_FirstTable, pStage ? pStage->Version : uint16_t(1),
                      &Expected[Stage == 0 ? 0 : Stage - 1], &Expected[Stage]};
        for (CutMode_T Mode : {e_StopAfter, e_TearDuring})
        {
            SCOPED_TRACE(testing::Message() << "cut " << (Mode == e_StopAfter ? "after" : "during") << " write "
                                            << Write << " in stage '" << (pStage ? pStage->Name : "start") << "'");
            CFakeNVMDevice Device(Start);
            Device.FailWrites = FailWrites;
            Arm(Device, Mode, Write);
            RunScenario(Device);
            EXPECT_TRUE(Device.PowerWasCut());
            ++Sweep.Points;
            CheckRecovery(Device.Image, Sweep, true);
        }
        Points += Sweep.Points;
        RepairPoints += Sweep.RepairPoints;
    }
    std::cout << "power cut at " << Points + RepairPoints << " points: " << Points << " over "
              << Reference.Writes << " device writes of the changes, " << RepairPoints
              << " during the start that follows" << std::endl;
    testing::Test::RecordProperty("InterruptionPoints", static_cast<int>(Points + RepairPoints));
    return Points + RepairPoints;
}

std::vector<uint8_t> InitialisedImage()
{
    CFakeNVMDevice Device(c_DeviceBytes);
    auto Store = MakeStore(Device, c_FirstTable, c_Defaults);
    EXPECT_EQ(ReadValues(*Store), DefaultsOnBlank());
    return Device.Image;
}

TEST(NVMStorePowerLossTest, EveryCutLeavesAValidCopyAndOldOrNewValues)
{
    const std::vector<uint8_t> Start = InitialisedImage();
    EXPECT_GT(SweepScenario(Start, {}, DefaultsOnBlank()), 500u);
}

// The main copy was left damaged by an earlier cut and the device refused
// its repair at the next start: later chunk writes must not rely on it.
TEST(NVMStorePowerLossTest, EveryCutAfterARefusedRepairLeavesAValidCopy)
{
    std::vector<uint8_t> Start = InitialisedImage();
    Start[c_MainOffset + 4 + 1000] ^= 0x01;
    EXPECT_GT(SweepScenario(Start, {1}, DefaultsOnBlank()), 500u);
}
} // namespace
