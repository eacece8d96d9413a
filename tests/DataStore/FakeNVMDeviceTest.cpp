/*
 * Checks the fake memory that the store tests run on, and the EEPROM bus that puts driver
 * transfers on it. The fake keeps a byte image, starting at 0xFF unless another fill is given, and
 * records every call. Numbered knobs, counted from 1 across writes, make chosen calls refuse
 * (report 2, move nothing), cut power after a write, or tear one. After a cut, writes still report
 * 1 but change nothing.
 */
#include "I2CEEPROMDriver.h"
#include "fakes/FakeEepromBus.h"
#include "fakes/FakeNVMDevice.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace
{
const uint8_t c_Bytes[] = {1, 2, 3, 4};

TEST(FakeNVMDeviceTest, WritesLandAndReadsReturnThemWithEveryCallRecorded)
{
    CFakeNVMDevice Device(16);
    // A write that is taken reports 1; the image starts at 0xFF, so the bytes on either side of
    // the written range read back as 0xFF.
    EXPECT_EQ(Device.Write(2, c_Bytes, 4), 1u);
    uint8_t Buffer[6] = {};
    EXPECT_EQ(Device.Read(1, Buffer, 6), 1u);
    EXPECT_EQ(std::vector<uint8_t>(Buffer, Buffer + 6), (std::vector<uint8_t>{0xFF, 1, 2, 3, 4, 0xFF}));
    ASSERT_EQ(Device.Calls.size(), 2u);
    EXPECT_TRUE(Device.Calls[0].bWrite);
    EXPECT_EQ(Device.Calls[0].Offset, 2u);
    EXPECT_EQ(Device.Calls[0].Data, std::vector<uint8_t>(c_Bytes, c_Bytes + 4));
    // bLanded tells whether the recorded write reached the image; only a torn write clears it
    // here.
    EXPECT_TRUE(Device.Calls[0].bLanded);
    EXPECT_FALSE(Device.Calls[1].bWrite);
    EXPECT_EQ(Device.Calls[1].SizeBytes, 6u);
}

TEST(FakeNVMDeviceTest, KnobsFailCutAndTearExactlyTheCallsNamed)
{
    struct Case
    {
        const char* Name;
        void (*Arm)(CFakeNVMDevice&);
        // Results holds what each call reported: 1 for taken, 2 for refused.
        std::vector<uint32_t> Results; // of three 4-byte writes at 0, 4 and 8
        std::vector<uint8_t> Image;
        bool bCut;
    };
    const std::vector<Case> Cases = {
        {"no knob", [](CFakeNVMDevice&) {}, {1, 1, 1}, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}, false},
        {"fail write 2",
         [](CFakeNVMDevice& D) { D.FailWrites = {2}; },
         {1, 2, 1},
         {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4},
         false},
        {"refuse writes",
         [](CFakeNVMDevice& D) { D.RefuseWrites = true; },
         {2, 2, 2},
         std::vector<uint8_t>(12, 0xFF),
         false},
        {"freeze after write 1",
         [](CFakeNVMDevice& D) { D.FreezeAfterWrite = 1; },
         {1, 1, 1},
         {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         true},
        {"tear write 2",
         [](CFakeNVMDevice& D) { D.TearWrite = 2; },
         {1, 1, 1},
         {1, 2, 3, 4, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         true},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.Name);
        CFakeNVMDevice Device(12);
        c.Arm(Device);
        std::vector<uint32_t> Results;
        for (uint32_t Offset : {0u, 4u, 8u})
            Results.push_back(Device.Write(Offset, c_Bytes, 4));
        // A frozen or torn write still reports 1: the cut is seen only through PowerWasCut and the
        // image.
        EXPECT_EQ(Results, c.Results);
        EXPECT_EQ(Device.Image, c.Image);
        EXPECT_EQ(Device.PowerWasCut(), c.bCut);
        // Writes counts every write call, refused ones and those after the cut included.
        EXPECT_EQ(Device.Writes, 3u);
    }
}

TEST(FakeNVMDeviceTest, TearKindsLeaveTheTornRangeAsNamed)
{
    const std::vector<uint8_t> Old = {9, 9, 9, 9, 9, 9, 9, 9};
    const std::vector<uint8_t> New = {1, 2, 3, 4};
    struct Case
    {
        CFakeNVMDevice::Tear_T Tear;
        // The four bytes at offset 2 that the torn write covers, in an image of eight 9s.
        std::vector<uint8_t> Range; // bytes 2 to 5 after the torn write; empty: scrambled
    };
    const std::vector<Case> Cases = {
        {CFakeNVMDevice::e_Tear_HalfLands, {1, 2, 9, 9}},
        {CFakeNVMDevice::e_Tear_Erased, {0xFF, 0xFF, 0xFF, 0xFF}},
        {CFakeNVMDevice::e_Tear_Garbage, {}},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.Tear);
        CFakeNVMDevice Device(Old);
        Device.TearWrite = 1;
        Device.Tear = c.Tear;
        EXPECT_EQ(Device.Write(2, New.data(), New.size()), 1u);
        EXPECT_TRUE(Device.PowerWasCut());
        EXPECT_FALSE(Device.Calls[0].bLanded);
        const std::vector<uint8_t> Range(Device.Image.begin() + 2, Device.Image.begin() + 6);
        if (c.Range.empty())
        {
            // Garbage is checked only to differ from both the new and the old bytes, since its
            // content is not fixed.
            EXPECT_NE(Range, New);
            EXPECT_NE(Range, std::vector<uint8_t>(4, 9));
        }
        else
        {
            EXPECT_EQ(Range, c.Range);
        }
        // Outside the range nothing moves, and nothing lands after the cut.
        EXPECT_EQ(Device.Image[1], 9);
        EXPECT_EQ(Device.Image[6], 9);
        // After the cut a write still reports 1 but leaves the old byte.
        EXPECT_EQ(Device.Write(6, New.data(), 2), 1u);
        EXPECT_EQ(Device.Image[6], 9);
    }
}

TEST(FakeNVMDeviceTest, FailedReadMovesNoData)
{
    CFakeNVMDevice Device(std::vector<uint8_t>{7, 7});
    Device.FailReads = {1};
    uint8_t Buffer[2] = {0, 0};
    // Only read 1 fails: it reports 2 and leaves the buffer as it was, and the next read succeeds.
    EXPECT_EQ(Device.Read(0, Buffer, 2), 2u);
    EXPECT_EQ(Buffer[0], 0);
    EXPECT_EQ(Device.Read(0, Buffer, 2), 1u);
    EXPECT_EQ(Buffer[0], 7);
}

TEST(FakeNVMDeviceTest, AccessOutsideTheMemoryFailsTheTest)
{
    CFakeNVMDevice Device(8);
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(Device.Write(6, c_Bytes, 4), 2u), "outside the memory");
    uint8_t Buffer[4];
    // Offset 0xFFFFFFFE with four bytes wraps past the top of a 32-bit offset; it must still be
    // refused.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(Device.Read(0xFFFFFFFE, Buffer, 4), 2u), "outside the memory");
    EXPECT_EQ(Device.Image, std::vector<uint8_t>(8, 0xFF));
}
// The bus that puts the EEPROM driver's page transfers on a fake memory: each
// page is one memory call, so a tear hits one page and leaves the others.
TEST(FakeEepromBusTest, EachPageTransferIsOneMemoryCall)
{
    // Filled with 0x00 so that erased bytes (0xFF) stand out from untouched ones.
    CFakeNVMDevice Memory(64, 0x00);
    Memory.TearWrite = 2;
    Memory.Tear = CFakeNVMDevice::e_Tear_Erased;
    CFakeEepromBus Bus(Memory);
    CI2CEEPROMDriver Driver(&Bus, 0x50, 64, nullptr);
    const uint8_t Data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The driver splits the ten bytes at the boundary at 32, and the second page is torn; the
    // driver still reports success.
    EXPECT_EQ(Driver.Write(28, Data, sizeof Data), 1u);

    const std::vector<CFakeNVMDevice::Call_t> Writes = Memory.WriteCalls();
    ASSERT_EQ(Writes.size(), 2u);
    EXPECT_EQ(Writes[0].Offset, 28u);
    EXPECT_EQ(Writes[0].SizeBytes, 4u);
    EXPECT_EQ(Writes[1].Offset, 32u);
    EXPECT_EQ(Writes[1].SizeBytes, 6u);
    uint8_t Back[12] = {};
    EXPECT_EQ(Driver.Read(27, Back, sizeof Back), 1u);
    // Byte 27 and byte 38 keep the 0x00 fill, the first page holds 1 to 4, and the torn page reads
    // erased.
    EXPECT_EQ(std::vector<uint8_t>(Back, Back + 12),
              (std::vector<uint8_t>{0, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}));

    // This is the third write overall: a refusal is reported as 2 even after the cut, and the bus
    // still answers a probe.
    Memory.FailWrites = {3};
    EXPECT_EQ(Driver.Write(0, Data, 1), 2u);
    EXPECT_EQ(Bus.Probe(0x50), II2CDrv::e_I2C_Success);
}
} // namespace
