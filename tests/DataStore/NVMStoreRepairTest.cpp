/*
 * Checks how a two-copy protected store picks a copy at load and repairs the other, using
 * CFakeNVMDevice images built from MakeCopy and MakeImage. The first test runs a table of
 * main/backup combinations. For each one it checks the state after loading, the writes made while
 * loading, the log lines, the data served, and the writes of the first Process pass. The second
 * test keeps the device refusing writes while a backup repair is pending. It then checks that
 * reads and writes are served from memory, the main copy is left alone, and one pass catches up
 * once writes land.
 */
#include "NVMImage.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace NVMImage;

namespace
{
const uint16_t c_TableCRC = 0xA59F;
const std::vector<uint8_t> c_Old = {0x11, 0x22};
const std::vector<uint8_t> c_New = {0x33, 0x44};
const std::vector<uint8_t> c_Blank = {0xFF, 0xFF};

// Flips the low bit of byte 100 of a copy; the cases expect such a copy to be rejected at load
// while its length stays the same.
std::vector<uint8_t> Damaged(std::vector<uint8_t> Copy)
{
    Copy[100] ^= 0x01;
    return Copy;
}

TEST(NVMStoreRepairTest, LoadingPicksTheValidCopyAndRepairsTheOther)
{
    const std::vector<uint8_t> OldCopy = MakeCopy(1, c_TableCRC, c_Old);
    const std::vector<uint8_t> NewCopy = MakeCopy(1, c_TableCRC, c_New);
    // An all-0xFF copy, as after erasing; two of them load as e_State_Invalid and read back
    // c_Blank.
    const std::vector<uint8_t> BlankCopy(c_CopyBytes, 0xFF);
    // Each Write_t is a device offset and a length: {256, 3968} rewrites the whole main copy and
    // {4224, 3968} the whole backup. LoadingWrites covers the store's construction and
    // FirstProcessWrites the first Process call.
    struct Case
    {
        const char* Name;
        std::vector<uint8_t> Main;
        std::vector<uint8_t> Backup;
        std::set<size_t> FailWrites;
        State_T State;
        std::vector<uint8_t> Data;
        std::vector<Write_t> LoadingWrites;
        std::vector<Write_t> FirstProcessWrites;
    };
    const std::vector<Case> Cases = {
        {"both valid and equal", OldCopy, OldCopy, {}, e_State_Valid, c_Old, {}, {}},
        {"main damaged", Damaged(NewCopy), OldCopy, {}, e_State_Valid, c_Old, {{256, 3968}}, {}},
        {"backup damaged", OldCopy, Damaged(NewCopy), {}, e_State_Valid, c_Old, {{4224, 3968}}, {}},
        {"both valid with different CRCs", NewCopy, OldCopy, {}, e_State_Valid, c_New, {{4224, 3968}}, {}},
        {"both blank", BlankCopy, BlankCopy, {}, e_State_Invalid, c_Blank, {}, {{256, 3968}, {4224, 3968}}},
        // Chunk writes would trust a main copy that never got repaired, so
        // both copies are written whole first.
        {"main damaged and its repair refused",
         Damaged(NewCopy),
         OldCopy,
         {1},
         e_State_Valid,
         c_Old,
         {{256, 3968}},
         {{256, 3968}, {4224, 3968}}},
        // The part still serves what it holds; the repair waits for the next pass.
        {"backup damaged and its repair refused",
         OldCopy,
         Damaged(NewCopy),
         {1},
         e_State_Valid,
         c_Old,
         {{4224, 3968}},
         {{4224, 3968}}},
    };
    // A 2-byte protected object at data offset 0, so it reads back the two bytes MakeCopy was
    // given.
    const DataObject_T Object = {0x20000001, 2, 1, {e_Storage_Protected, c_Device, 0}};
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        CFakeNVMDevice Device(MakeImage(c.Main, c.Backup));
        Device.FailWrites = c.FailWrites;
        std::string Output;
        auto Store = NewStore(Device, &Output);

        EXPECT_EQ(Store->GetState(), c.State);
        EXPECT_EQ(WritesSince(Device), c.LoadingWrites);
        char Line[64];
        // The expected log line shows 3 when the store loads invalid and 1 otherwise; the whole
        // line is built so find cannot match a partial value.
        std::snprintf(Line, sizeof(Line), "NVMStore Main State: 0x%08x\n", c.State == e_State_Invalid ? 3u : 1u);
        EXPECT_NE(Output.find(Line), std::string::npos) << Output;
        EXPECT_EQ(Output.find("CNVMStore::_InitialiseCache() m_MainStoreState = e_State_Invalid\n") !=
                      std::string::npos,
                  c.State == e_State_Invalid);
        std::vector<uint8_t> Data(2);
        EXPECT_EQ(Store->Read(Object, Data.data(), Data.size(), 0), e_Result_Success);
        EXPECT_EQ(Data, c.Data);
        EXPECT_EQ(Store->GetVersion(), c.State == e_State_Valid ? 1 : 0);

        // Marks where loading ended so WritesSince returns only the first pass's writes.
        const size_t Loaded = Device.Calls.size();
        Store->Process();
        EXPECT_EQ(WritesSince(Device, Loaded), c.FirstProcessWrites);
        // After one pass, every case leaves a valid main copy equal to the backup, including the
        // blank and refused-repair cases.
        EXPECT_TRUE(CopyIsValid(Device.Image, c_MainOffset));
        EXPECT_EQ(CopyAt(Device.Image, c_MainOffset), CopyAt(Device.Image, c_BackupOffset));
        if (c.State == e_State_Valid)
        {
            EXPECT_EQ(CopyAt(Device.Image, c_MainOffset), MakeCopy(1, c_TableCRC, c.Data));
        }
    }
}
// A part that stopped taking writes, its backup copy damaged: the store
// still serves the main copy, keeps every change in memory behind the pending
// repair, never touches the main copy meanwhile, and catches up once writes
// land again.
TEST(NVMStoreRepairTest, RefusedBackupRepairKeepsServingAndWritesNothingOverTheMainCopy)
{
    const std::vector<uint8_t> Main = MakeCopy(1, c_TableCRC, c_Old);
    CFakeNVMDevice Device(MakeImage(Main, Damaged(Main)));
    // Puts a byte at device offset 0x20 before loading; the unprotected object below sits at that
    // location and must read it back.
    Device.Image[0x20] = '7';
    Device.RefuseWrites = true;
    auto Store = NewStore(Device);
    ASSERT_EQ(Store->GetState(), e_State_Valid);

    const DataObject_T Protected = {0x20000001, 2, 1, {e_Storage_Protected, c_Device, 0}};
    const DataObject_T Unprotected = {0x28000009, 1, 1, {e_Storage_Unprotected, c_Device, 0x20}};
    std::vector<uint8_t> Data(2);
    EXPECT_EQ(Store->Read(Protected, Data.data(), Data.size(), 0), e_Result_Success);
    EXPECT_EQ(Data, c_Old);
    uint8_t Byte = 0;
    EXPECT_EQ(Store->Read(Unprotected, &Byte, 1, 0), e_Result_Success);
    EXPECT_EQ(Byte, '7');

    EXPECT_EQ(Store->Write(Protected, c_New.data(), 2, 0, nullptr), e_Result_Success);
    const uint8_t Eight = '8';
    EXPECT_EQ(Store->Write(Unprotected, &Eight, 1, 0, nullptr), e_Result_Success);
    // Each pass retries only the whole backup copy: the queued protected and unprotected changes
    // send no chunk, CRC or unprotected write while the repair is pending.
    for (int Pass = 0; Pass < 3; ++Pass)
    {
        const size_t Before = Device.Calls.size();
        EXPECT_EQ(Store->Process(), e_Result_Success);
        EXPECT_EQ(WritesSince(Device, Before), (std::vector<Write_t>{{4224, 3968}}));
    }
    EXPECT_EQ(Store->Read(Protected, Data.data(), Data.size(), 0), e_Result_Success);
    EXPECT_EQ(Data, c_New);
    // The main copy still holds its loaded bytes although the cache already serves c_New.
    EXPECT_EQ(CopyAt(Device.Image, c_MainOffset), Main);

    Device.RefuseWrites = false;
    // One accepted pass writes the repair and both queued changes, so both copies carry c_New and
    // byte 0x20 becomes '8'.
    Store->Process();
    ExpectBothCopiesValidAndEqual(Device.Image);
    EXPECT_EQ(CopyAt(Device.Image, c_MainOffset), MakeCopy(1, c_TableCRC, c_New));
    EXPECT_EQ(Device.Image[0x20], '8');
    // A further pass finds nothing left to write.
    const size_t Caught = Device.Calls.size();
    Store->Process();
    EXPECT_EQ(WritesSince(Device, Caught), std::vector<Write_t>());
}
} // namespace
