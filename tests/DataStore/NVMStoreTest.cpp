/*
 * Tests the NVM store's write plan, argument checks, state changes and region sizing against a
 * CFakeNVMDevice whose image holds two identical valid copies. Changes are made through Write or
 * SetVersion and flushed by Process. WritesSince then yields the device offsets and lengths
 * written, in order. For the layout used here, the main copy starts at 256 with data from 260 and
 * its CRC at 4222, and the backup starts at 4224 with data from 4228 and its CRC at 8190. After
 * each flush, a second store loaded from the same image must read back the same bytes without
 * writing.
 */
#include "NVMImage.h"

#include <gtest/gtest.h>

using namespace NVMImage;

namespace
{
// For protected storage Location is a data offset, so 0 lands at device byte 260; for unprotected
// it is a device offset, so 0x20 lands at 32.
DataObject_T At(uint32_t Storage, uint32_t Location, uint32_t SizeBytes, uint32_t Count = 1)
{
    return {0x20000001, SizeBytes, Count, {Storage, c_Device, Location}};
}

const std::vector<uint8_t> c_StartData = {6, 1};
const uint16_t c_TableCRC = 0xA59F;

// Both copies are equal and valid with version 1 and data {6, 1}, so loading makes no writes, as
// the first check of each case asserts.
std::vector<uint8_t> StartImage()
{
    const std::vector<uint8_t> Copy = MakeCopy(1, c_TableCRC, c_StartData);
    return MakeImage(Copy, Copy);
}

TEST(NVMStoreTest, ChangeWritesItsChunksThenTheCrcMainCopyFirst)
{
    struct Change_t
    {
        DataObject_T Object;
        std::vector<uint8_t> Data;
    };
    // X fills a change with 0x42, which differs from the start data, so every byte of such a
    // change is dirty.
    const auto X = [](size_t SizeBytes) { return std::vector<uint8_t>(SizeBytes, 0x42); };
    struct Case
    {
        const char* Name;
        std::vector<Change_t> Changes;
        bool bSetVersion;
        std::vector<Write_t> Expected;
    };
    const uint32_t P = e_Storage_Protected;
    const uint32_t U = e_Storage_Unprotected;
    // Worked cases: 8 bytes at data offset 2 cover device bytes 262 to 269, so chunks 260, 264 and
    // 268. Offset 28 for 32 bytes covers 288 to 319, a whole aligned group written once, and 4256
    // in the backup. 28 bytes from offset 0 fill chunks 260 to 284 but not the group's chunk 256,
    // so seven writes. Offset 3960 lands at 4220, the chunk that also holds the CRC at 4222.
    const std::vector<Case> Cases = {
        {"one protected byte at data offset 0",
         {{At(P, 0, 1), X(1)}},
         false,
         {{260, 4}, {4222, 2}, {4228, 4}, {8190, 2}}},
        {"32 aligned unprotected bytes", {{At(U, 0x20, 32), X(32)}}, false, {{32, 32}}},
        {"one unprotected byte", {{At(U, 3, 1), X(1)}}, false, {{0, 4}}},
        {"8 protected bytes across three chunks",
         {{At(P, 2, 8), X(8)}},
         false,
         {{260, 4}, {264, 4}, {268, 4}, {4222, 2}, {4228, 4}, {4232, 4}, {4236, 4}, {8190, 2}}},
        {"a whole 32-byte group of the image",
         {{At(P, 28, 32), X(32)}},
         false,
         {{288, 32}, {4222, 2}, {4256, 32}, {8190, 2}}},
        {"seven chunks of a group are seven writes",
         {{At(P, 0, 28), X(28)}},
         false,
         {{260, 4},
          {264, 4},
          {268, 4},
          {272, 4},
          {276, 4},
          {280, 4},
          {284, 4},
          {4222, 2},
          {4228, 4},
          {4232, 4},
          {4236, 4},
          {4240, 4},
          {4244, 4},
          {4248, 4},
          {4252, 4},
          {8190, 2}}},
        {"last data bytes share their chunk with the CRC",
         {{At(P, c_DataBytes - 2, 2), X(2)}},
         false,
         {{4220, 4}, {4222, 2}, {8188, 4}, {8190, 2}}},
        {"unprotected region goes before the protected one",
         {{At(P, 0, 1), X(1)}, {At(U, 3, 1), X(1)}},
         false,
         {{0, 4}, {260, 4}, {4222, 2}, {4228, 4}, {8190, 2}}},
        {"version lives in chunk 0", {}, true, {{256, 4}, {4222, 2}, {4224, 4}, {8190, 2}}},
        {"equal bytes write nothing", {{At(P, 0, 2), c_StartData}}, false, {}},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> Start = StartImage();
        CFakeNVMDevice Device(Start);
        auto Store = NewStore(Device);
        ASSERT_EQ(Device.Writes, 0u);
        for (const Change_t& Change : c.Changes)
        {
            ASSERT_EQ(Store->Write(Change.Object, Change.Data.data(), Change.Data.size(), 0, nullptr),
                      e_Result_Success);
        }
        if (c.bSetVersion)
            Store->SetVersion(2);
        // Only changed bytes or a new version make the store dirty; the equal-bytes case expects
        // no writes and stays valid.
        EXPECT_EQ(Store->GetState(), c.Expected.empty() ? e_State_Valid : e_State_Dirty);
        EXPECT_EQ(Store->Process(), e_Result_Success);
        EXPECT_EQ(WritesSince(Device), c.Expected);
        EXPECT_EQ(Store->GetState(), e_State_Valid);
        ExpectBothCopiesValidAndEqual(Device.Image);

        // A new store on what reached the device reads the change back.
        CFakeNVMDevice Again(Device.Image);
        auto Reloaded = NewStore(Again);
        EXPECT_EQ(Again.Writes, 0u);
        for (const Change_t& Change : c.Changes)
        {
            std::vector<uint8_t> Before(Change.Object.ElementSizeBytes), After(Change.Object.ElementSizeBytes);
            // The first store's cache is compared with what the reloaded store read from the
            // device.
            Store->Read(Change.Object, Before.data(), Before.size(), 0);
            Reloaded->Read(Change.Object, After.data(), After.size(), 0);
            EXPECT_EQ(Before, After);
        }
        EXPECT_EQ(Reloaded->GetVersion(), c.bSetVersion ? 2 : 1);
    }
}

// Outcome is 1 when the written bytes equal the cached ones and 2 when they differ; only the
// second marks the store dirty.
TEST(NVMStoreTest, EqualBytesReportOutcomeOneAndMarkNothing)
{
    CFakeNVMDevice Device(StartImage());
    auto Store = NewStore(Device);
    uint32_t Outcome = 0;
    const uint8_t Six = 6;
    EXPECT_EQ(Store->Write(At(e_Storage_Protected, 0, 1), &Six, 1, 0, &Outcome), e_Result_Success);
    EXPECT_EQ(Outcome, 1u);
    EXPECT_EQ(Store->GetState(), e_State_Valid);
    const uint8_t Seven = 7;
    EXPECT_EQ(Store->Write(At(e_Storage_Protected, 0, 1), &Seven, 1, 0, &Outcome), e_Result_Success);
    EXPECT_EQ(Outcome, 2u);
    EXPECT_EQ(Store->GetState(), e_State_Dirty);
}

TEST(NVMStoreTest, RefusedWritesAreRetriedEveryPassWhileTheCachesServe)
{
    CFakeNVMDevice Device(StartImage());
    auto Store = NewStore(Device);
    Device.RefuseWrites = true;
    const uint8_t First = 0x11;
    const uint8_t Second = 0x22;
    Store->Write(At(e_Storage_Protected, 0, 1), &First, 1, 0, nullptr);
    EXPECT_EQ(Store->Process(), e_Result_Success);
    // Refused writes still count in Device.Writes, so a second pass with the same count shows the
    // whole staged set is retried, not only a part.
    const size_t AfterFirstPass = Device.Writes;
    EXPECT_GT(AfterFirstPass, 0u);
    EXPECT_EQ(Store->Process(), e_Result_Success);
    EXPECT_EQ(Device.Writes, 2 * AfterFirstPass);

    // A change made while the staged image waits goes to the device only after it.
    Store->Write(At(e_Storage_Protected, 0, 1), &Second, 1, 0, nullptr);
    uint8_t Read = 0;
    EXPECT_EQ(Store->Read(At(e_Storage_Protected, 0, 1), &Read, 1, 0), e_Result_Success);
    EXPECT_EQ(Read, Second);
    Device.RefuseWrites = false;
    const size_t FirstAccepted = Device.Calls.size();
    Store->Process();
    // The first four writes carry the image staged before the refusal, and the next four the later
    // change.
    const std::vector<Write_t> Expected = {{260, 4}, {4222, 2}, {4228, 4}, {8190, 2},
                                           {260, 4}, {4222, 2}, {4228, 4}, {8190, 2}};
    EXPECT_EQ(WritesSince(Device, FirstAccepted), Expected);
    // Calls[FirstAccepted] is the write at 260, whose first byte is data offset 0.
    EXPECT_EQ(Device.Calls[FirstAccepted].Data[0], First);
    EXPECT_EQ(Device.Calls[FirstAccepted + 4].Data[0], Second);
    EXPECT_EQ(Device.Image[260], Second);
    ExpectBothCopiesValidAndEqual(Device.Image);
    EXPECT_EQ(Store->GetState(), e_State_Valid);
}

TEST(NVMStoreTest, FailedChunkIsWrittenAgainBeforeTheBackupIsTouched)
{
    CFakeNVMDevice Device(StartImage());
    auto Store = NewStore(Device);
    // Makes one write of the pass fail; the other chunks and the main CRC still go out, as the
    // comment below records.
    Device.FailWrites = {1};
    const std::vector<uint8_t> Data(8, 0x42);
    Store->Write(At(e_Storage_Protected, 2, 8), Data.data(), 8, 0, nullptr);
    Store->Process();
    // The other chunks and the CRC were still written; the backup was not.
    EXPECT_EQ(WritesSince(Device), (std::vector<Write_t>{{260, 4}, {264, 4}, {268, 4}, {4222, 2}}));
    // The main copy's bytes no longer match the CRC written over them, while the backup stays
    // untouched and valid.
    EXPECT_FALSE(CopyIsValid(Device.Image, c_MainOffset));
    EXPECT_TRUE(CopyIsValid(Device.Image, c_BackupOffset));
    // The retry rewrites every chunk of the change and the main CRC before any backup write, not
    // just the failed chunk.
    const size_t Retry = Device.Calls.size();
    Store->Process();
    EXPECT_EQ(
        WritesSince(Device, Retry),
        (std::vector<Write_t>{{260, 4}, {264, 4}, {268, 4}, {4222, 2}, {4228, 4}, {4232, 4}, {4236, 4}, {8190, 2}}));
    ExpectBothCopiesValidAndEqual(Device.Image);
}

TEST(NVMStoreTest, ArgumentsOutsideTheContractAreRefused)
{
    struct Case
    {
        const char* Name;
        DataObject_T Object;
        size_t SizeBytes; // passed to Write, and as the buffer size to Read
        uint32_t Index;
        Result_T Expected;
    };
    // Bounds: at data offset 3958, element 1 of size 2 ends at 3962, exactly c_DataBytes, while
    // 3959 ends one byte past it. Unprotected 252 plus 4 ends at 256. 0xFFFFFFF0 plus 32 would
    // wrap to 0x10 in 32 bits and must still be refused.
    const std::vector<Case> Cases = {
        {"protected element ending at the data area end", At(e_Storage_Protected, c_DataBytes - 4, 2, 2), 2, 1,
         e_Result_Success},
        {"protected element one byte beyond", At(e_Storage_Protected, c_DataBytes - 3, 2, 2), 2, 1, e_Result_Failure},
        {"unprotected element ending at the region end", At(e_Storage_Unprotected, 252, 4), 4, 0, e_Result_Success},
        {"unprotected element one byte beyond", At(e_Storage_Unprotected, 253, 4), 4, 0, e_Result_Failure},
        {"index equal to the count", At(e_Storage_Unprotected, 0, 4, 2), 4, 2, e_Result_Failure},
        {"volatile storage", At(e_Storage_NonPersistent, 0, 4), 4, 0, e_Result_Failure},
        {"unknown storage", At(7, 0, 4), 4, 0, e_Result_Failure},
        {"too small", At(e_Storage_Unprotected, 0, 4), 3, 0, e_Result_Failure},
        {"location near 4 GiB does not wrap", At(e_Storage_Unprotected, 0xFFFFFFF0, 32), 32, 0, e_Result_Failure},
        {"other device", {0x20000001, 4, 1, {e_Storage_Unprotected, 0x30000000, 0}}, 4, 0, e_Result_WrongDevice},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        CFakeNVMDevice Device(StartImage());
        auto Store = NewStore(Device);
        const std::vector<uint8_t> Data(c.SizeBytes, 0x5A);
        uint32_t Outcome = 0;
        EXPECT_EQ(Store->Write(c.Object, Data.data(), Data.size(), c.Index, &Outcome), c.Expected);
        std::vector<uint8_t> Buffer(c.SizeBytes, 0);
        EXPECT_EQ(Store->Read(c.Object, Buffer.data(), Buffer.size(), c.Index), c.Expected);
        if (c.Expected == e_Result_Success)
            EXPECT_EQ(Buffer, Data);
        else
            EXPECT_EQ(Store->GetState(), e_State_Valid);
    }
}

TEST(NVMStoreTest, DeviceReadFailureAtLoadingLeavesItDeadForGood)
{
    for (size_t FailingRead : {1u, 2u, 3u}) // unprotected region, main copy, backup copy
    {
        SCOPED_TRACE(FailingRead);
        CFakeNVMDevice Device(StartImage());
        Device.FailReads = {FailingRead};
        auto Store = NewStore(Device);
        EXPECT_EQ(Store->GetState(), e_State_Dead);
        const uint8_t Byte = 0;
        uint8_t Buffer = 0;
        EXPECT_EQ(Store->Write(At(e_Storage_Protected, 0, 1), &Byte, 1, 0, nullptr), e_Result_DeviceDead);
        EXPECT_EQ(Store->Read(At(e_Storage_Protected, 0, 1), &Buffer, 1, 0), e_Result_DeviceDead);
        EXPECT_EQ(Store->Process(), e_Result_DeviceDead);
        // Dead wins over a wrong device id.
        DataObject_T Other = At(e_Storage_Protected, 0, 1);
        Other.ObjectLocation.DeviceID = 0x30000000;
        EXPECT_EQ(Store->Write(Other, &Byte, 1, 0, nullptr), e_Result_DeviceDead);
        // No write reaches the device once loading has failed.
        EXPECT_EQ(Device.Writes, 0u);
    }
}

TEST(NVMStoreTest, StateFollowsBothRegions)
{
    CFakeNVMDevice Device(StartImage());
    auto Store = NewStore(Device);
    const uint8_t Byte = 0x42;
    EXPECT_EQ(Store->GetState(), e_State_Valid);
    Store->Write(At(e_Storage_Unprotected, 0, 1), &Byte, 1, 0, nullptr);
    EXPECT_EQ(Store->GetState(), e_State_Dirty);
    Store->Process();
    EXPECT_EQ(Store->GetState(), e_State_Valid);
    // A new object-table CRC counts as a protected-region change, the same as a data write.
    Store->SetObjectTableCRC(0x1234);
    EXPECT_EQ(Store->GetState(), e_State_Dirty);
    EXPECT_EQ(Store->GetObjectTableCRC(), 0x1234);
    // Staged but not yet on the device still reads valid.
    Device.RefuseWrites = true;
    Store->Process();
    // Writes staged but refused by the device still report e_State_Valid, not e_State_Dirty.
    EXPECT_EQ(Store->GetState(), e_State_Valid);
}

TEST(NVMStoreTest, RegionSizesFollowFromTheDeviceRow)
{
    struct Case
    {
        uint32_t DeviceBytes;
        uint32_t UnprotectedBytes;
        uint32_t CopyBytes;
    };
    // 8192 minus 256 leaves 7936, or 3968 per copy, and 8193 drops the odd byte. An unprotected
    // region filling the device leaves 0. 12 spare bytes would give 6 per copy, which the test
    // expects to be 0, while 14 give 7. 64 bytes with no unprotected region give 32.
    const std::vector<Case> Cases = {{8192, 256, 3968},  {8193, 256, 3968},  {8192, 8192, 0},
                                     {256 + 12, 256, 0}, {256 + 14, 256, 7}, {64, 0, 32}};
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.DeviceBytes);
        EXPECT_EQ(CNVMStore::CalculateProtectedRegionSize({c_Device, nullptr, c.DeviceBytes, c.UnprotectedBytes}),
                  c.CopyBytes);
    }
    // No chunks need no map bytes, and 33 chunks need 2.
    EXPECT_EQ(CNVMStore::DirtyChunkMapSize(0), 0u);
    EXPECT_EQ(CNVMStore::DirtyChunkMapSize(33), 2u);
}

TEST(NVMStoreTest, DeviceWithoutProtectedRegionKeepsItsUnprotectedObjects)
{
    // A 512-byte device that is all unprotected: version and CRC calls are accepted, a protected
    // write is refused, and the unprotected byte at 500 goes out as its 4-byte chunk.
    CFakeNVMDevice Device(512);
    std::string Output;
    auto Store = NewStore(Device, &Output, 512, 512);
    EXPECT_EQ(Store->GetSize(e_Storage_Protected), 0u);
    EXPECT_EQ(Store->GetSize(e_Storage_Unprotected), 512u);
    Store->SetVersion(1);
    Store->SetObjectTableCRC(0xA59F);
    EXPECT_EQ(Store->GetVersion(), 1);
    const uint8_t Byte = 0x42;
    EXPECT_EQ(Store->Write(At(e_Storage_Protected, 0, 1), &Byte, 1, 0, nullptr), e_Result_Failure);
    EXPECT_EQ(Store->Write(At(e_Storage_Unprotected, 500, 1), &Byte, 1, 0, nullptr), e_Result_Success);
    Store->Process();
    EXPECT_EQ(WritesSince(Device), (std::vector<Write_t>{{500, 4}}));
    EXPECT_EQ(Device.Image[500], Byte);
}

TEST(NVMStoreTest, DeviceRowOutsideTheLimitsIsRejected)
{
    CFakeNVMDevice Device(8192);
    const char* const Source = "src/Common/DataStore/NVMStore";
    // Construction asserts on a null device pointer, an unprotected region larger than the device,
    // a region size of 250 off the group size, and 8176 bytes, which leave 7920 or 3960 per copy
    // and trip the check on the copy size. EXPECT_DEATH matches each pattern against the assertion
    // text.
    EXPECT_DEATH(CNVMStore({c_Device, nullptr, 8192, 256}), Source);
    EXPECT_DEATH(CNVMStore({c_Device, &Device, 8192, 8224}), "m_UnprotectedRegionSizeBytes <= m_DeviceSizeBytes");
    EXPECT_DEATH(CNVMStore({c_Device, &Device, 8192, 250}), "% c_GroupBytes");
    EXPECT_DEATH(CNVMStore({c_Device, &Device, 8176, 256}), "H % c_GroupBytes");
}
} // namespace
