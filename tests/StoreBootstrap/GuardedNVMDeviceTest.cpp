/*
 * Checks CGuardedNVMDevice over a CFakeNVMDevice, and CMemoryNVMDevice alone; in these
 * expectations 1 means the access was done and 2 that it was refused. While the device works, the
 * guard passes reads and writes through. A failed write sets only WriteFailed. A failed read makes
 * the data look erased, sets ReadFailed and keeps every later call away from the device.
 * CMemoryNVMDevice starts erased and refuses any access that is empty or would end past its size.
 */
#include "GuardedNVMDevice.h"
#include "MemoryNVMDevice.h"
#include "fakes/FakeNVMDevice.h"

#include <gtest/gtest.h>

#include <vector>

TEST(GuardedNVMDeviceTest, PassesAccessesThroughWhileTheDeviceWorks)
{
    CFakeNVMDevice Device(64, 0x00);
    CGuardedNVMDevice Guard(&Device);
    const uint8_t Data[3] = {1, 2, 3};
    EXPECT_EQ(1u, Guard.Write(10, Data, 3));
    uint8_t Buffer[3] = {};
    EXPECT_EQ(1u, Guard.Read(10, Buffer, 3));
    EXPECT_EQ(std::vector<uint8_t>({1, 2, 3}), std::vector<uint8_t>(Buffer, Buffer + 3));
    EXPECT_FALSE(Guard.ReadFailed());
    EXPECT_FALSE(Guard.WriteFailed());

    // Makes the device fail a write; the guard then returns 2 and reports WriteFailed while
    // ReadFailed stays clear.
    Device.FailWrites.insert(2);
    EXPECT_EQ(2u, Guard.Write(10, Data, 3));
    EXPECT_TRUE(Guard.WriteFailed());
    EXPECT_FALSE(Guard.ReadFailed());
}

TEST(GuardedNVMDeviceTest, FailedReadLooksErasedAndShutsOutLaterWrites)
{
    CFakeNVMDevice Device(64, 0x00);
    CGuardedNVMDevice Guard(&Device);
    Device.FailReads.insert(1);
    uint8_t Buffer[4] = {};
    // The failed read still returns 1, with the buffer filled as erased 0xFF bytes instead of
    // device data.
    EXPECT_EQ(1u, Guard.Read(0, Buffer, 4));
    EXPECT_EQ(std::vector<uint8_t>(4, 0xFF), std::vector<uint8_t>(Buffer, Buffer + 4));
    EXPECT_TRUE(Guard.ReadFailed());

    // Later reads no longer reach the device; writes are refused there too.
    EXPECT_EQ(1u, Guard.Read(8, Buffer, 4));
    EXPECT_EQ(std::vector<uint8_t>(4, 0xFF), std::vector<uint8_t>(Buffer, Buffer + 4));
    const uint8_t Data[2] = {7, 7};
    EXPECT_EQ(2u, Guard.Write(0, Data, 2));
    EXPECT_TRUE(Guard.WriteFailed());
    // Only the first, failing read reached the device; the later read and the write were answered
    // by the guard, and the image kept its zeros.
    EXPECT_EQ(1u, Device.Calls.size());
    EXPECT_EQ(std::vector<uint8_t>(64, 0x00), Device.Image);
}

TEST(MemoryNVMDeviceTest, StartsErasedAndKeepsWritesInRange)
{
    CMemoryNVMDevice Device(16);
    uint8_t Buffer[16] = {};
    ASSERT_EQ(1u, Device.Read(0, Buffer, 16));
    EXPECT_EQ(std::vector<uint8_t>(16, 0xFF), std::vector<uint8_t>(Buffer, Buffer + 16));
    const uint8_t Data[2] = {1, 2};
    // Offset 14 with 2 bytes ends exactly at the 16-byte end, the last write that fits.
    EXPECT_EQ(1u, Device.Write(14, Data, 2));
    ASSERT_EQ(1u, Device.Read(14, Buffer, 2));
    EXPECT_EQ(std::vector<uint8_t>({1, 2}), std::vector<uint8_t>(Buffer, Buffer + 2));

    const struct
    {
        uint32_t Offset;
        size_t SizeBytes;
    } Refused[] = {{15, 2}, {16, 1}, {0, 0}, {0, 17}, {0xFFFFFFFF, 2}};
    for (const auto& Case : Refused)
    {
        SCOPED_TRACE(::testing::Message() << Case.Offset << "+" << Case.SizeBytes);
        EXPECT_EQ(2u, Device.Write(Case.Offset, Data, Case.SizeBytes));
        EXPECT_EQ(2u, Device.Read(Case.Offset, Buffer, Case.SizeBytes));
    }
}
