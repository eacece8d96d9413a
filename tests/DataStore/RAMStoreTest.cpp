/*
 * Tests the volatile RAM store: its range and device checks on Read and Write, its 0xFF fill and
 * write outcome codes, and its state, version and object-table CRC. It also checks that it reports
 * a size only for non-persistent storage. Each case builds a fresh CRAMStore with the
 * non-persistent device id and a byte count.
 */
#include "RAMStore.h"

#include <gtest/gtest.h>

#include <vector>

using namespace DataStore;

namespace
{
// By default the object uses non-persistent storage on the non-persistent device id, so only the
// cases that pass other values test the id and storage checks.
DataObject_T Object(uint32_t ElementSizeBytes, uint32_t NumElements, uint32_t Location,
                    uint32_t Storage = e_Storage_NonPersistent, DeviceID_T Device = c_DeviceID_NonPersistent)
{
    return {0x10000001, ElementSizeBytes, NumElements, {Storage, Device, Location}};
}

TEST(RAMStoreTest, ArgumentsOutsideTheContractAreRefused)
{
    struct Case
    {
        const char* Name;
        DataObject_T Object;
        size_t SizeBytes; // passed to Write, and as the buffer size to Read
        uint32_t Index;
        Result_T Expected;
    };
    // In a 16-byte store, 4-byte element 1 at location 8 ends at 16, exactly the end, and location
    // 9 ends at 17. 0xFFFFFFF0 plus 32 would wrap in 32 bits.
    const std::vector<Case> Cases = {
        {"element ends exactly at the block end", Object(4, 2, 8), 4, 1, e_Result_Success},
        {"element ends one byte beyond", Object(4, 2, 9), 4, 1, e_Result_Failure},
        {"other device", Object(4, 1, 0, e_Storage_NonPersistent, 0x20000000), 4, 0, e_Result_WrongDevice},
        {"index equal to the count", Object(4, 2, 0), 4, 2, e_Result_Failure},
        {"protected storage on the volatile id", Object(4, 1, 0, e_Storage_Protected), 4, 0, e_Result_Failure},
        {"unprotected storage on the volatile id", Object(4, 1, 0, e_Storage_Unprotected), 4, 0, e_Result_Failure},
        {"location near 4 GiB does not wrap", Object(32, 1, 0xFFFFFFF0), 32, 0, e_Result_Failure},
        {"too small", Object(4, 1, 0), 3, 0, e_Result_Failure},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        CRAMStore Store(c_DeviceID_NonPersistent, 16);
        const std::vector<uint8_t> Data(c.SizeBytes, 0x5A);
        uint32_t Outcome = 0;
        EXPECT_EQ(Store.Write(c.Object, Data.data(), Data.size(), c.Index, &Outcome), c.Expected);
        std::vector<uint8_t> Buffer(c.SizeBytes, 0);
        EXPECT_EQ(Store.Read(c.Object, Buffer.data(), Buffer.size(), c.Index), c.Expected);
        if (c.Expected == e_Result_Success)
            EXPECT_EQ(Buffer, Data);
        else
            EXPECT_EQ(Outcome, 0u);
    }
}

TEST(RAMStoreTest, UnwrittenBytesReadFFAndOutcomeTellsWhetherBytesChanged)
{
    // A 144-byte object at location 2 ends exactly at byte 146. The 150-byte buffer gets only the
    // element's 144 bytes, and its last 6 keep their 0.
    CRAMStore Store(c_DeviceID_NonPersistent, 146);
    const DataObject_T Big = Object(144, 1, 2);
    std::vector<uint8_t> Buffer(150, 0);
    ASSERT_EQ(Store.Read(Big, Buffer.data(), Buffer.size(), 0), e_Result_Success);
    EXPECT_EQ(std::vector<uint8_t>(Buffer.begin(), Buffer.begin() + 144), std::vector<uint8_t>(144, 0xFF));
    EXPECT_EQ(std::vector<uint8_t>(Buffer.begin() + 144, Buffer.end()), std::vector<uint8_t>(6, 0));

    const DataObject_T Byte = Object(1, 1, 0);
    const uint8_t Value = 9;
    uint32_t Outcome = 0;
    EXPECT_EQ(Store.Write(Byte, &Value, 1, 0, &Outcome), e_Result_Success);
    // 2 because the byte changed from its 0xFF fill to 9; the repeat gives 1 because nothing
    // changed.
    EXPECT_EQ(Outcome, 2u);
    EXPECT_EQ(Store.Write(Byte, &Value, 1, 0, &Outcome), e_Result_Success);
    EXPECT_EQ(Outcome, 1u);
    // A null outcome pointer is accepted.
    EXPECT_EQ(Store.Write(Byte, &Value, 1, 0, nullptr), e_Result_Success);
}

TEST(RAMStoreTest, InvalidUntilFirstProcessThenValidWhateverIsWritten)
{
    CRAMStore Store(c_DeviceID_NonPersistent, 4);
    // Before the first Process the state is e_State_Invalid. After it, writes and new version or
    // CRC values leave it e_State_Valid, and the values are kept as given.
    EXPECT_EQ(Store.GetState(), e_State_Invalid);
    EXPECT_EQ(Store.GetVersion(), 0);
    EXPECT_EQ(Store.GetObjectTableCRC(), 0);
    EXPECT_EQ(Store.Process(), e_Result_Success);
    EXPECT_EQ(Store.GetState(), e_State_Valid);
    const uint8_t Value = 1;
    Store.Write(Object(1, 1, 0), &Value, 1, 0, nullptr);
    Store.SetVersion(7);
    Store.SetObjectTableCRC(0xBEEF);
    EXPECT_EQ(Store.GetState(), e_State_Valid);
    EXPECT_EQ(Store.GetVersion(), 7);
    EXPECT_EQ(Store.GetObjectTableCRC(), 0xBEEF);
}

TEST(RAMStoreTest, SizeOnlyForVolatileStorage)
{
    CRAMStore Store(c_DeviceID_NonPersistent, 146);
    EXPECT_EQ(Store.GetSize(e_Storage_NonPersistent), 146u);
    EXPECT_EQ(Store.GetSize(e_Storage_Protected), 0u);
    EXPECT_EQ(Store.GetSize(e_Storage_Unprotected), 0u);
}
} // namespace
