/*
 * Checks CPacedNVMDevice, which stands between callers and a device that may refuse writes. After
 * a refused write, the pacer answers 2 without reaching the device until a wait has passed: first
 * 1 s, then doubling up to 64 s. The first write after each wait is tried, and a write that gets
 * through ends the backoff. The pacer logs one line each time it turns failing or working, and
 * reads always pass through. Waits are measured so that the clock wrapping past 0xFFFFFFFF does
 * not stretch them.
 */
#include "BootstrapFixture.h"
#include "PacedNVMDevice.h"
#include "fakes/CFakeSystemLog.h"
#include "fakes/FakeNVMDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const char* const c_Failed = "Writing the EEPROM failed: its changes are kept in memory and tried again after 1 s, "
                             "then after longer waits up to 64 s.";
const char* const c_Works = "Writing the EEPROM works again.";
} // namespace

// Each row: at a time, with the device refusing writes or not, one write
// through the pacer; whether it reached the device and what it returned.
TEST(PacedNVMDeviceTest, RefusedWritesAreRetriedAfterDoublingWaitsUpToTheLongest)
{
    struct Step
    {
        uint32_t AtMs;
        bool bRefusing;
        bool bReaches;
        uint32_t Result;
    };
    // Traced: the write at 10 ms is refused and a second at 10 ms does not reach the device;
    // retries then reach it at 1010, 3010, 7010, 15010, 31010, 63010 and 127010 as the wait
    // doubles, then every 64 s (191010, 255010). At 191011 the device would accept, but the wait
    // runs to 255010, so 2 comes back untried. A refusal at 255011 restarts at 1 s, so 256011 gets
    // through.
    const std::vector<Step> Steps = {
        {0, false, true, 1},     {10, true, true, 2},      {10, true, false, 2},      {1009, true, false, 2},
        {1010, true, true, 2},   {3009, true, false, 2},   {3010, true, true, 2},     {7010, true, true, 2},
        {15010, true, true, 2},  {31010, true, true, 2},   {63010, true, true, 2},    {127009, true, false, 2},
        {127010, true, true, 2}, {191010, true, true, 2},  {191011, false, false, 2}, {255010, false, true, 1},
        {255011, true, true, 2}, {256010, true, false, 2}, {256011, false, true, 1},
    };
    CFakeNVMDevice Device(64);
    CFakeSystemLog Log;
    CFakePaceClock Clock;
    CPacedNVMDevice Paced(&Device, "EEPROM", &Log, &Clock);
    const uint8_t Byte = 0x42;
    for (size_t i = 0; i < Steps.size(); ++i)
    {
        const Step& s = Steps[i];
        SCOPED_TRACE(testing::Message() << "write at " << s.AtMs << " ms");
        Clock.Now = s.AtMs;
        Device.RefuseWrites = s.bRefusing;
        const size_t Before = Device.Writes;
        EXPECT_EQ(Paced.Write(3, &Byte, 1), s.Result);
        EXPECT_EQ(Device.Writes - Before, s.bReaches ? 1u : 0u);
        // IsFailing follows the last result, including writes the pacer answered without the
        // device.
        EXPECT_EQ(Paced.IsFailing(), s.Result != 1);
    }
    // One line per change between working and failing, errors at error priority.
    ASSERT_EQ(Log.Lines.size(), 4u);
    EXPECT_EQ(Log.Lines[0].Text, c_Failed);
    EXPECT_EQ(Log.Lines[0].Priority, ISystemLog::e_Log_Error);
    EXPECT_EQ(Log.Lines[1].Text, c_Works);
    EXPECT_EQ(Log.Lines[1].Priority, ISystemLog::e_Log_Notice);
    EXPECT_EQ(Log.Lines[2].Text, c_Failed);
    EXPECT_EQ(Log.Lines[3].Text, c_Works);
}

TEST(PacedNVMDeviceTest, ReadsAlwaysReachTheDeviceAndWaitsSurviveTheClockWrapping)
{
    CFakeNVMDevice Device(std::vector<uint8_t>{1, 2, 3, 4});
    CFakeSystemLog Log;
    CFakePaceClock Clock;
    // Starts 256 ms before the unsigned wrap, so the 1 s wait ends after Now has wrapped to a
    // small value.
    Clock.Now = 0xFFFFFF00u;
    CPacedNVMDevice Paced(&Device, "EEPROM", &Log, &Clock);
    Device.RefuseWrites = true;
    const uint8_t Byte = 0x42;
    EXPECT_EQ(Paced.Write(0, &Byte, 1), 2u);

    uint8_t Buffer[4] = {};
    EXPECT_EQ(Paced.Read(0, Buffer, 4), 1u);
    EXPECT_EQ(std::vector<uint8_t>(Buffer, Buffer + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(Device.Reads, 1u);

    Clock.Now = 0xFFFFFF00u + 999; // past the wrap, still within the first wait
    EXPECT_EQ(Paced.Write(0, &Byte, 1), 2u);
    EXPECT_EQ(Device.Writes, 1u);
    // Exactly 1000 ms after the failure the wait is over, and the write reaches the device and
    // stores its byte.
    Clock.Now = 0xFFFFFF00u + 1000;
    Device.RefuseWrites = false;
    EXPECT_EQ(Paced.Write(0, &Byte, 1), 1u);
    EXPECT_EQ(Device.Image[0], 0x42);
}
