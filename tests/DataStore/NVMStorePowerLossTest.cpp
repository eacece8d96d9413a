#include "FileNVMDevice.h"
#include "I2CEEPROMDriver.h"
#include "StoreFixtures.h"
#include "fakes/FakeEepromBus.h"
#include "fakes/FakeNVMDevice.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>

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
    Unprotected(0x28000009, 8, 0x20),
    Unprotected(0x2800000A, 32, 0x40),
    Protected(c_Setting, 1),
    Protected(c_Mode, 1),
    Protected(c_Triple, 4, 3),
    Protected(c_Block, 40),
    Protected(c_Filler, c_FillerBytes),
    Protected(c_Tail, 2),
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
    {"serial number and a setting",
     false,
     &c_FirstTable,
     1,
     {{0x28000009, 0, Pattern(8, '1')}, {c_Setting, 0, {0x11}}}},
    {"several objects over two groups",
     false,
     &c_FirstTable,
     1,
     {{c_Triple, 0, Pattern(4, 1)}, {c_Triple, 2, Pattern(4, 10)}, {c_Block, 0, Pattern(40, 100)}}},
    {"the tail next to the CRC", false, &c_FirstTable, 1, {{c_Tail, 0, {0x12, 0x34}}, {c_Mode, 0, {0x22}}}},
    {"an unchanged value beside changed ones",
     false,
     &c_FirstTable,
     1,
     {{c_Setting, 0, {0x11}}, {c_Triple, 1, Pattern(4, 20)}, {0x2800000A, 0, Pattern(32, 50)}}},
    {"restart with a changed object table", true, &c_SecondTable, 1, {}},
    {"changes after the restart", false, &c_SecondTable, 1, {{c_Setting, 0, {0x55}}, {c_Block, 0, Pattern(40, 200)}}},
    {"restart with a new version", true, &c_SecondTable, 2, {}},
};

const std::vector<Element_t> c_ProtectedElements = {{c_Setting, 0}, {c_Mode, 0},  {c_Triple, 0}, {c_Triple, 1},
                                                    {c_Triple, 2},  {c_Block, 0}, {c_Filler, 0}, {c_Tail, 0}};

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
        Values[Element] = std::vector<uint8_t>(Element.first == c_Filler   ? c_FillerBytes
                                               : Element.first == c_Tail   ? 2
                                               : Element.first == c_Block  ? 40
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

// The file device of a unit without the EEPROM, on a real file beside which
// every store write is decided first by the fake memory: a write the memory
// takes goes to the file too; the write that cuts power either lands whole
// (the rename of the new image was done) or not at all, leaving a torn
// temporary copy beside the file (the cut came before the rename). At the
// cut, the memory takes the file's content, for the start that follows.
class CFileMirror : public INVMDevice
{
public:
    CFileMirror(CFakeNVMDevice& Memory, const std::string& Path) : m_Memory(Memory), m_Path(Path), m_pFile()
    {
        WriteWholeFile(m_Path, m_Memory.Image);
        m_pFile.reset(new CFileNVMDevice(m_Path, c_DeviceBytes));
    }

    uint32_t Write(uint32_t Offset, const void* pData, size_t SizeBytes) override
    {
        if (m_Memory.PowerWasCut())
            return 1;
        const uint32_t Result = m_Memory.Write(Offset, pData, SizeBytes);
        if (Result == 1 && (!m_Memory.PowerWasCut() || m_Memory.Calls.back().bLanded))
            m_pFile->Write(Offset, pData, SizeBytes);
        if (m_Memory.PowerWasCut())
        {
            if (!m_Memory.Calls.back().bLanded)
                WriteWholeFile(m_Path + ".tmp", std::vector<uint8_t>(c_DeviceBytes / 2, 0xA5));
            m_Memory.Image = ReadWholeFile(m_Path);
        }
        return Result;
    }

    uint32_t Read(uint32_t Offset, void* pBuffer, size_t SizeBytes) override
    {
        return m_pFile->Read(Offset, pBuffer, SizeBytes);
    }

private:
    CFakeNVMDevice& m_Memory;
    std::string m_Path;
    std::unique_ptr<CFileNVMDevice> m_pFile;
};

// What the store runs on: the fake memory itself, whose writes are the
// store's own; the EEPROM driver, whose page transfers reach the memory one
// by one, so that power can be cut between the pages of one store write; or
// the file device, cut inside its replace of the file.
enum Medium_T
{
    e_Medium_Memory,
    e_Medium_EEPROMDriver,
    e_Medium_File
};

// tmpfs where there is one: a sweep stores the file some ten thousand times.
CScratchDirectory& FileScratch()
{
    static CScratchDirectory Scratch(std::filesystem::is_directory("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path());
    return Scratch;
}

class CMedium
{
public:
    CMedium(CFakeNVMDevice& Memory, Medium_T Medium) : m_Bus(Memory), m_Driver(&m_Bus, 0x50, c_DeviceBytes, nullptr)
    {
        if (Medium == e_Medium_File)
            m_pMirror.reset(new CFileMirror(Memory, FileScratch() / "VexT6NVM.bin"));
        m_pDevice = Medium == e_Medium_Memory         ? static_cast<INVMDevice*>(&Memory)
                    : Medium == e_Medium_EEPROMDriver ? static_cast<INVMDevice*>(&m_Driver)
                                                      : m_pMirror.get();
    }

    INVMDevice& Device() { return *m_pDevice; }

private:
    CFakeEepromBus m_Bus;
    CI2CEEPROMDriver m_Driver;
    std::unique_ptr<CFileMirror> m_pMirror;
    INVMDevice* m_pDevice;
};

// Plays the stages on Memory; returns its write count after the first
// construction and after each stage. After each Process the main loop's next
// pass comes, which retries whatever a refused write left pending (with
// nothing pending it writes nothing).
std::vector<size_t> RunScenario(CFakeNVMDevice& Memory, Medium_T Medium)
{
    CMedium Stack(Memory, Medium);
    std::vector<size_t> StageEnds;
    auto Store = MakeStore(Stack.Device(), c_FirstTable, c_Defaults);
    Store->Process();
    StageEnds.push_back(Memory.Writes);
    for (const Stage_t& Stage : c_Stages)
    {
        if (Stage.bRestart)
        {
            Store.reset();
            Store = MakeStore(Stack.Device(), *Stage.pTable, c_Defaults, Stage.Version);
        }
        for (const Write_t& Write : Stage.Writes)
            EXPECT_EQ(Store->Write(Write.ObjectID, Write.Data.data(), Write.Data.size(), Write.Index),
                      e_Result_Success);
        Store->Process();
        Store->Process();
        StageEnds.push_back(Memory.Writes);
    }
    return StageEnds;
}

// How power goes: after a write, or during it, leaving its range as the
// memory's tear kind says.
enum Cut_T
{
    e_Cut_After,
    e_Cut_HalfLands,
    e_Cut_Erased,
    e_Cut_Garbage
};

const std::vector<Cut_T> c_AllCuts = {e_Cut_After, e_Cut_HalfLands, e_Cut_Erased, e_Cut_Garbage};

const char* CutName(Cut_T Cut)
{
    static const char* const Names[] = {"after", "during (half lands)", "during (erased)", "during (garbage)"};
    return Names[Cut];
}

void Arm(CFakeNVMDevice& Memory, Cut_T Cut, size_t Write)
{
    if (Cut == e_Cut_After)
    {
        Memory.FreezeAfterWrite = Write;
        return;
    }
    Memory.TearWrite = Write;
    Memory.Tear = Cut == e_Cut_HalfLands ? CFakeNVMDevice::e_Tear_HalfLands
                  : Cut == e_Cut_Erased  ? CFakeNVMDevice::e_Tear_Erased
                                         : CFakeNVMDevice::e_Tear_Garbage;
}

struct Sweep_t
{
    const std::vector<DataObject_T>* pTable;
    uint16_t Version;
    const Values_t* pOld;
    const Values_t* pNew;
    // A cut while a blank device is first formatted may leave no valid copy:
    // the device is then still blank, and the next start formats it again.
    bool bMayBeBlank;
    size_t RepairPoints;
};

// Starts a store on what reached the device and checks the promise: one copy
// was valid (or the device was still blank), every protected element reads
// all-old or all-new, and the store leaves both copies valid and equal. With
// Cuts given, power is also cut at every write of that start, and the start
// after it is checked again.
void CheckRecovery(const std::vector<uint8_t>& Image, Sweep_t& Sweep, Medium_T Medium, const std::vector<Cut_T>& Cuts)
{
    if (!Sweep.bMayBeBlank)
    {
        ASSERT_TRUE(CopyIsValid(Image, c_MainOffset) || CopyIsValid(Image, c_BackupOffset)) << "no valid copy";
    }
    CFakeNVMDevice Memory(Image);
    {
        CMedium Stack(Memory, Medium);
        auto Store = MakeStore(Stack.Device(), *Sweep.pTable, c_Defaults, Sweep.Version);
        const Values_t Values = ReadValues(*Store);
        EXPECT_TRUE(Values == *Sweep.pOld || Values == *Sweep.pNew) << "protected objects hold neither old nor new";
        EXPECT_EQ(Store->GetState(), e_State_Valid);
    }
    EXPECT_TRUE(CopyIsValid(Memory.Image, c_MainOffset));
    EXPECT_EQ(CopyAt(Memory.Image, c_MainOffset), CopyAt(Memory.Image, c_BackupOffset));
    for (size_t Write = 1; Write <= Memory.Writes; ++Write)
        for (Cut_T Cut : Cuts)
        {
            SCOPED_TRACE(testing::Message() << "repair cut " << CutName(Cut) << " write " << Write);
            CFakeNVMDevice CutMemory(Image);
            Arm(CutMemory, Cut, Write);
            {
                CMedium Stack(CutMemory, Medium);
                MakeStore(Stack.Device(), *Sweep.pTable, c_Defaults, Sweep.Version);
            }
            ASSERT_TRUE(CutMemory.PowerWasCut());
            ++Sweep.RepairPoints;
            CheckRecovery(CutMemory.Image, Sweep, Medium, {});
        }
}

struct Scenario_t
{
    std::vector<uint8_t> Start;
    Values_t First;      // the protected values the start holds (its defaults when blank)
    bool bBlank = false; // Start is a blank device
    Medium_T Medium = e_Medium_Memory;
    std::set<size_t> FailWrites; // refused: they report 2 and move nothing
    size_t FirstCut = 1;         // no cut before this write
    std::vector<Cut_T> Cuts = c_AllCuts;
    std::vector<Cut_T> RepairCuts = {e_Cut_After, e_Cut_HalfLands};
};

// Plays the scenario once without a cut and checks that it ends with the new
// values on both copies; then cuts power at every write from FirstCut on,
// in every way of Cuts, and checks each outcome. Returns the number of
// points tried.
size_t SweepScenario(const Scenario_t& Scenario, bool bQuiet = false)
{
    CFakeNVMDevice Reference(Scenario.Start);
    Reference.FailWrites = Scenario.FailWrites;
    const std::vector<size_t> StageEnds = RunScenario(Reference, Scenario.Medium);
    for (size_t s = 1; s < StageEnds.size(); ++s)
        EXPECT_GE(StageEnds[s], StageEnds[s - 1]) << c_Stages[s - 1].Name;
    const std::vector<Values_t> Expected = ExpectedValues(Scenario.First);
    {
        CFakeNVMDevice Finished(Reference.Image);
        auto Store = MakeStore(Finished, *c_Stages.back().pTable, c_Defaults, c_Stages.back().Version);
        EXPECT_TRUE(ReadValues(*Store) == Expected.back()) << "the uncut run does not end with the new values";
        EXPECT_EQ(Finished.Writes, 0u) << "the uncut run left work for the next start";
        EXPECT_TRUE(CopyIsValid(Reference.Image, c_MainOffset));
        EXPECT_EQ(CopyAt(Reference.Image, c_MainOffset), CopyAt(Reference.Image, c_BackupOffset));
    }

    size_t Points = 0;
    size_t RepairPoints = 0;
    for (size_t Write = Scenario.FirstCut; Write <= Reference.Writes; ++Write)
    {
        if (Scenario.FailWrites.count(Write))
            continue;
        size_t Stage = 0;
        while (StageEnds[Stage] < Write)
            ++Stage;
        const Stage_t* pStage = Stage == 0 ? nullptr : &c_Stages[Stage - 1];
        Sweep_t Sweep{pStage ? pStage->pTable : &c_FirstTable, pStage ? pStage->Version : uint16_t(1),
                      &Expected[Stage == 0 ? 0 : Stage - 1],   &Expected[Stage],
                      Scenario.bBlank && Stage == 0,           0};
        for (Cut_T Cut : Scenario.Cuts)
        {
            SCOPED_TRACE(testing::Message() << "cut " << CutName(Cut) << " write " << Write << " in stage '"
                                            << (pStage ? pStage->Name : "start") << "'");
            CFakeNVMDevice Memory(Scenario.Start);
            Memory.FailWrites = Scenario.FailWrites;
            Arm(Memory, Cut, Write);
            RunScenario(Memory, Scenario.Medium);
            EXPECT_TRUE(Memory.PowerWasCut());
            ++Points;
            CheckRecovery(Memory.Image, Sweep, Scenario.Medium, Scenario.RepairCuts);
        }
        RepairPoints += Sweep.RepairPoints;
    }
    if (!bQuiet)
        std::cout << "power cut at " << Points + RepairPoints << " points: " << Points << " over " << Reference.Writes
                  << " device writes of the changes, " << RepairPoints << " during the start that follows" << std::endl;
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
    Scenario_t Scenario;
    Scenario.Start = InitialisedImage();
    Scenario.First = DefaultsOnBlank();
    const size_t Points = SweepScenario(Scenario);
    EXPECT_GT(Points, 1000u);
    testing::Test::RecordProperty("InterruptionPoints", static_cast<int>(Points));
}

// The first start on a new part formats it whole; a cut there may leave the
// part blank, never half-formatted in a way that reads as data.
TEST(NVMStorePowerLossTest, EveryCutWhileABlankDeviceIsFormattedEndsFormattedOrBlank)
{
    Scenario_t Scenario;
    Scenario.Start = std::vector<uint8_t>(c_DeviceBytes, 0xFF);
    Scenario.First = DefaultsOnBlank();
    Scenario.bBlank = true;
    EXPECT_GT(SweepScenario(Scenario), 1000u);
}

// The same life through the EEPROM driver: one store write becomes several
// page transfers, and power goes between any two of them.
TEST(NVMStorePowerLossTest, EveryCutBetweenTheEepromDriversPagesLeavesAValidCopy)
{
    Scenario_t Scenario;
    Scenario.Start = std::vector<uint8_t>(c_DeviceBytes, 0xFF);
    Scenario.First = DefaultsOnBlank();
    Scenario.bBlank = true;
    Scenario.Medium = e_Medium_EEPROMDriver;
    Scenario.RepairCuts = {};
    EXPECT_GT(SweepScenario(Scenario), 1000u);
}

// The same life on the file device: power goes inside its replace of the
// file, before or after the new image is renamed into place.
TEST(NVMStorePowerLossTest, EveryCutInsideTheFileDevicesReplaceLeavesAValidCopy)
{
    Scenario_t Scenario;
    Scenario.Start = std::vector<uint8_t>(c_DeviceBytes, 0xFF);
    Scenario.First = DefaultsOnBlank();
    Scenario.bBlank = true;
    Scenario.Medium = e_Medium_File;
    Scenario.Cuts = {e_Cut_After, e_Cut_Garbage};
    Scenario.RepairCuts = {e_Cut_After, e_Cut_Garbage};
    EXPECT_GT(SweepScenario(Scenario), 500u);
}

// The main copy was left damaged by an earlier cut and the device refused
// its repair at the next start: later chunk writes must not rely on it.
TEST(NVMStorePowerLossTest, EveryCutAfterARefusedRepairLeavesAValidCopy)
{
    Scenario_t Scenario;
    Scenario.Start = InitialisedImage();
    Scenario.Start[c_MainOffset + 4 + 1000] ^= 0x01;
    Scenario.First = DefaultsOnBlank();
    Scenario.FailWrites = {1};
    EXPECT_GT(SweepScenario(Scenario), 500u);
}

// A write refused anywhere (a bus fault, a part that stopped acknowledging
// for a while) is retried by the next pass; power may go at any later write.
TEST(NVMStorePowerLossTest, EveryCutAfterARefusedWriteAnywhereLeavesAValidCopy)
{
    const std::vector<uint8_t> Blank(c_DeviceBytes, 0xFF);
    CFakeNVMDevice Reference(Blank);
    RunScenario(Reference, e_Medium_Memory);
    size_t Points = 0;
    for (size_t Refused = 1; Refused <= Reference.Writes; ++Refused)
    {
        SCOPED_TRACE(testing::Message() << "write " << Refused << " refused");
        Scenario_t Scenario;
        Scenario.Start = Blank;
        Scenario.First = DefaultsOnBlank();
        Scenario.bBlank = true;
        Scenario.FailWrites = {Refused};
        Scenario.FirstCut = Refused + 1;
        Scenario.Cuts = {e_Cut_After, e_Cut_Garbage};
        Scenario.RepairCuts = {};
        Points += SweepScenario(Scenario, true);
        if (HasFatalFailure() || HasNonfatalFailure())
            break;
    }
    std::cout << "power cut at " << Points << " points after a refused write" << std::endl;
    EXPECT_GT(Points, 1000u);
}
} // namespace
