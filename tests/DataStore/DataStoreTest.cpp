/*
 * Tests how the store loads and is used with a small table. The cases cover when defaults are
 * written at start (a blank or corrupt device, or a stored version or table that differs), what
 * RestoreDefaults rewrites, argument checks on Read and Write, reads into larger buffers, how the
 * overall state is folded from the providers, and the order in which Process runs them. Images
 * from a store in use are altered byte by byte and loaded again over a fake NVM device.
 */
#include "DataStoreTestPeer.h"
#include "NVMImage.h"
#include "fakes/FakeStoreProvider.h"

#include <gtest/gtest.h>

using namespace NVMImage;

namespace
{
constexpr uint32_t c_Serial = 0x28000009;
constexpr uint32_t c_Setting = 0x20000001;
constexpr uint32_t c_Mode = 0x20000002;
constexpr uint32_t c_Counter = 0x20000003; // protected, without a default

// The table is static, so every case and every reload share one table object that Case.pTable can
// point to.
const std::vector<DataObject_T>& Objects()
{
    // The serial is an 8-byte unprotected object at 0x20. The three protected objects follow in
    // order, so Setting is at copy byte 4, Mode at 5 and Counter at 6 to 9.
    static const std::vector<DataObject_T> Table = {Unprotected(c_Serial, 8, 0x20), Protected(c_Setting, 1),
                                                    Protected(c_Mode, 1), Protected(c_Counter, 4)};
    return Table;
}

// The image of a unit in use: defaults replaced by other values and every
// object written.
std::vector<uint8_t> UsedImage(const std::vector<DataObject_T>& Table = Objects())
{
    CFakeNVMDevice Device(c_DeviceBytes);
    // The tests expect the defaults to give Setting 6 and Mode 1. UsedImage overwrites them with
    // 0x42 and 0x43, so a later default write shows up.
    auto Store = MakeStore(Device, Table, ManagerDefaults());
    const uint8_t Serial[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    const uint8_t Setting = 0x42;
    const uint8_t Mode = 0x43;
    const uint8_t Counter[4] = {1, 2, 3, 4};
    Store->Write(c_Serial, Serial, 8, 0);
    Store->Write(c_Setting, &Setting, 1, 0);
    Store->Write(c_Mode, &Mode, 1, 0);
    Store->Write(c_Counter, Counter, 4, 0);
    Store->Process();
    return Device.Image;
}

// Changes a header field of both copies and seals them with a correct CRC
// again, so that only the field rule can reject them.
std::vector<uint8_t> Resealed(std::vector<uint8_t> Image, size_t HeaderByte, uint8_t Value)
{
    for (uint32_t Offset : {c_MainOffset, c_BackupOffset})
    {
        // After one byte changes, the CRC of the copy minus its last two bytes is stored again,
        // high byte first, so the copy passes its CRC check and only the header rule can reject
        // it.
        Image[Offset + HeaderByte] = Value;
        const uint16_t Crc = Crc16(&Image[Offset], c_CopyBytes - 2);
        Image[Offset + c_CopyBytes - 2] = static_cast<uint8_t>(Crc >> 8);
        Image[Offset + c_CopyBytes - 1] = static_cast<uint8_t>(Crc);
    }
    return Image;
}

TEST(DataStoreTest, DefaultsAreWrittenOnlyWhenStorageIsBlankOrFromAnotherLayout)
{
    const std::vector<uint8_t> Used = UsedImage();
    const std::vector<DataObject_T> ChangedTable = []
    {
        std::vector<DataObject_T> Table = Objects();
        // An added row changes the table CRC the store expects, so the stored copies look like
        // another layout.
        Table.push_back(Unprotected(0x28000011, 8, 0x84));
        return Table;
    }();
    const auto Damaged = [&](std::vector<uint32_t> Offsets)
    {
        std::vector<uint8_t> Image = Used;
        for (uint32_t Offset : Offsets)
            Image[Offset + 9] ^= 1;
        return Image;
    };
    struct Case
    {
        const char* Name;
        std::vector<uint8_t> Image;
        const std::vector<DataObject_T>* pTable;
        bool bDefaults;
        bool bOthersKept;                   // the objects without a default keep their bytes
        std::vector<Write_t> LoadingWrites; // checked when no default is due
    };
    const std::vector<Case> Cases = {
        {"same version and table", Used, &Objects(), false, true, {}},
        {"only the backup valid", Damaged({c_MainOffset}), &Objects(), false, true, {{256, 3968}}},
        {"stored version 2", Resealed(Used, 1, 2), &Objects(), true, true, {}},
        {"stored table CRC changed", Resealed(Used, 3, Used[c_MainOffset + 3] ^ 1), &Objects(), true, true, {}},
        {"object table gained a row", Used, &ChangedTable, true, true, {}},
        {"both copies corrupt", Damaged({c_MainOffset, c_BackupOffset}), &Objects(), true, false, {}},
        // CRC-16/XMODEM of zeros is zero: a zeroed part passes the check
        // and is caught by its version instead.
        {"zeroed device", std::vector<uint8_t>(c_DeviceBytes, 0), &Objects(), true, false, {}},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        CFakeNVMDevice Device(c.Image);
        auto Store = MakeStore(Device, *c.pTable, ManagerDefaults());
        EXPECT_EQ(Store->GetState(), e_State_Valid);
        EXPECT_EQ(ReadElement(*Store, c_Setting), std::vector<uint8_t>{uint8_t(c.bDefaults ? 6 : 0x42)});
        EXPECT_EQ(ReadElement(*Store, c_Mode), std::vector<uint8_t>{uint8_t(c.bDefaults ? 1 : 0x43)});
        // Counter has no default and keeps its bytes on a version or table change; only when no
        // valid copy remains are such objects lost.
        if (c.bOthersKept)
        {
            EXPECT_EQ(ReadElement(*Store, c_Counter), (std::vector<uint8_t>{1, 2, 3, 4}));
            EXPECT_EQ(ReadElement(*Store, c_Serial)[7], '8');
        }
        if (!c.bDefaults)
        {
            EXPECT_EQ(WritesSince(Device), c.LoadingWrites);
        }

        // What is on the device now carries this store's version and table.
        CFakeNVMDevice Again(Device.Image);
        auto Reloaded = MakeStore(Again, *c.pTable, ManagerDefaults());
        EXPECT_EQ(Again.Writes, 0u);
        EXPECT_EQ(CopyAt(Device.Image, c_MainOffset), CopyAt(Device.Image, c_BackupOffset));
    }
}

TEST(DataStoreTest, RestoreDefaultsRewritesOnlyTheDefaultObjects)
{
    CFakeNVMDevice Device(UsedImage());
    auto Store = MakeStore(Device, Objects(), ManagerDefaults());
    EXPECT_EQ(Store->RestoreDefaults(), e_Result_Success);
    // Restoring changes Setting and Mode, so the store stays dirty until Process writes both
    // copies. The second restore writes equal values, so the state stays valid and Process writes
    // nothing.
    EXPECT_EQ(Store->GetState(), e_State_Dirty);
    EXPECT_EQ(ReadElement(*Store, c_Setting), std::vector<uint8_t>{6});
    EXPECT_EQ(ReadElement(*Store, c_Mode), std::vector<uint8_t>{1});
    EXPECT_EQ(ReadElement(*Store, c_Counter), (std::vector<uint8_t>{1, 2, 3, 4}));
    Store->Process();
    EXPECT_EQ(Device.Image[c_MainOffset + 4], 6);
    EXPECT_EQ(Device.Image[c_BackupOffset + 4], 6);

    // Once they hold their defaults, restoring them changes nothing.
    const size_t Before = Device.Writes;
    EXPECT_EQ(Store->RestoreDefaults(), e_Result_Success);
    EXPECT_EQ(Store->GetState(), e_State_Valid);
    Store->Process();
    EXPECT_EQ(Device.Writes, Before);
}

TEST(DataStoreTest, ArgumentsOutsideTheTableAreRefusedAndChangeNothing)
{
    CFakeNVMDevice Device(c_DeviceBytes);
    auto Store = MakeStore(Device, ManagerObjects(), ManagerDefaults());
    struct Case
    {
        const char* Name;
        uint32_t ObjectID;
        size_t SizeBytes; // passed to Write, and as the buffer size to Read
        uint32_t Index;
        bool bNullPointer;
        Result_T Expected;
    };
    // An unknown id, a buffer one byte short, an index equal to the count or a null pointer is
    // refused. A refused call must leave the element's bytes as they were read before.
    const std::vector<Case> Cases = {
        {"whole element", c_Serial, 8, 0, false, e_Result_Success},
        {"unknown id", 0x28000099, 8, 0, false, e_Result_Failure},
        {"one byte short", c_Serial, 7, 0, false, e_Result_Failure},
        {"index equal to the count", c_Serial, 8, 1, false, e_Result_Failure},
        {"null pointer", c_Serial, 8, 0, true, e_Result_Failure},
        {"volatile object", 0x10000003, 144, 0, false, e_Result_Success},
        {"volatile object, one byte short", 0x10000003, 143, 0, false, e_Result_Failure},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        const size_t ElementBytes = Store->GetObjectSize(c.ObjectID);
        std::vector<uint8_t> Before(ElementBytes);
        // An unknown id has size 0, so no earlier value is read and none is compared afterwards.
        if (ElementBytes)
            Store->Read(c.ObjectID, Before.data(), ElementBytes, 0);

        const std::vector<uint8_t> Data(c.SizeBytes, 0x37);
        EXPECT_EQ(Store->Write(c.ObjectID, c.bNullPointer ? nullptr : Data.data(), c.SizeBytes, c.Index), c.Expected);
        std::vector<uint8_t> Buffer(c.SizeBytes, 0);
        EXPECT_EQ(Store->Read(c.ObjectID, c.bNullPointer ? nullptr : Buffer.data(), c.SizeBytes, c.Index), c.Expected);
        if (c.Expected == e_Result_Success)
        {
            EXPECT_EQ(Buffer, Data);
        }
        else if (ElementBytes)
        {
            std::vector<uint8_t> After(ElementBytes);
            Store->Read(c.ObjectID, After.data(), ElementBytes, 0);
            EXPECT_EQ(After, Before);
        }
    }
    EXPECT_EQ(Store->GetObjectSize(0x28000099), 0u);
    EXPECT_EQ(Store->GetObjectCount(0x28000099), 0u);
    EXPECT_EQ(Store->GetObjectSize(0x10000003), 144u);
    EXPECT_EQ(Store->GetObjectCount(0x10000003), 1u);
}

TEST(DataStoreTest, ReadIntoALargerBufferFillsOnlyTheElement)
{
    CFakeNVMDevice Device(c_DeviceBytes);
    auto Store = MakeStore(Device, ManagerObjects(), ManagerDefaults());
    uint8_t Buffer[4] = {0, 0, 0, 0};
    EXPECT_EQ(Store->Read(c_Setting, Buffer, sizeof(Buffer), 0), e_Result_Success);
    // Only Buffer[0] receives Setting's default of 6; the other three bytes keep their zeros.
    EXPECT_EQ(std::vector<uint8_t>(Buffer, Buffer + 4), (std::vector<uint8_t>{6, 0, 0, 0}));
}

TEST(DataStoreTest, StateFoldsTheProvidersInIdOrder)
{
    struct Case
    {
        std::vector<State_T> States; // of providers 1, 2, 3 in id order
        State_T Expected;
    };
    const State_T V = e_State_Valid, D = e_State_Dirty, I = e_State_Invalid, U = e_State_Uninitialised,
                  X = e_State_Dead;
    // The cases show that Dead outranks every state and that Uninitialised and Invalid each
    // outrank Dirty and Valid, while Dirty outranks Valid. The result does not depend on order
    // ({D,I} and {I,D} both give I), and no providers gives Valid.
    const std::vector<Case> Cases = {
        {{}, V},     {{V, V}, V}, {{V, D}, D}, {{D, V}, D},    {{D, I}, I},    {{I, D}, I},    {{I, V}, I},
        {{I, X}, X}, {{X, I}, X}, {{U, D}, U}, {{D, U, V}, U}, {{V, D, X}, X}, {{D, X, I}, X}, {{V, V, U}, U},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.States));
        CDataStore Store(1, {nullptr, 0}, {nullptr, 0}, {nullptr, 0});
        for (size_t i = 0; i < c.States.size(); ++i)
            CDataStoreTestPeer::AddProvider(Store, DeviceID_T(i + 1), new CFakeStoreProvider("", c.States[i]));
        EXPECT_EQ(Store.GetState(), c.Expected);
    }
}

TEST(DataStoreTest, ProcessRunsEveryProviderInIdOrderAndIsBusyMeanwhile)
{
    CDataStore Store(1, {nullptr, 0}, {nullptr, 0}, {nullptr, 0});
    std::vector<std::string> Log;
    std::vector<State_T> SeenInside;
    // Providers are added out of id order. The log shows Process calling them in ascending id,
    // where 268435456 is 0x10000000.
    for (DeviceID_T Id : {0xFFFFFFFFu, 0x20000000u, 0x10000000u})
    {
        auto* pProvider = new CFakeStoreProvider(std::to_string(Id), e_State_Valid);
        pProvider->pLog = &Log;
        // Each provider records the store's state while it runs, and every one sees Busy;
        // afterwards the state folds back to Valid.
        pProvider->OnProcess = [&] { SeenInside.push_back(Store.GetState()); };
        if (Id == 0x10000000u)
            pProvider->ProcessResult = e_Result_DeviceDead;
        CDataStoreTestPeer::AddProvider(Store, Id, pProvider);
    }
    EXPECT_EQ(Store.Process(), e_Result_Failure);
    EXPECT_EQ(Log, (std::vector<std::string>{"268435456", "536870912", "4294967295"}));
    EXPECT_EQ(SeenInside, std::vector<State_T>(3, e_State_Busy));
    EXPECT_EQ(Store.GetState(), e_State_Valid);
}
} // namespace
