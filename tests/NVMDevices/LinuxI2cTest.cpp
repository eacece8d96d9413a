/*
 * Checks that CLinuxI2c throws std::runtime_error with a fixed message when its device cannot be
 * used. Opening fails for a missing path or for the scratch directory itself, and the
 * functionality query fails for files that open but are not I2C adapters.
 */
#include "LinuxI2c.h"

#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
// Returns the constructor's exception message, or "no error" if nothing was thrown.
std::string OpenError(const std::string& Device)
{
    try
    {
        CLinuxI2c Bus(Device);
    }
    catch (const std::runtime_error& Error)
    {
        return Error.what();
    }
    return "no error";
}
} // namespace

TEST(LinuxI2cTest, UnusableDeviceThrowsWithItsMessage)
{
    CScratchDirectory Dir;
    WriteWholeFile(Dir / "plain-file", {1, 2, 3});

    EXPECT_EQ("Failed to open Device", OpenError(Dir / "i2c-9"));
    EXPECT_EQ("Failed to open Device", OpenError(Dir.operator/("")));
    EXPECT_EQ("Failed to Get Device Functionality", OpenError("/dev/null"));
    EXPECT_EQ("Failed to Get Device Functionality", OpenError(Dir / "plain-file"));
}
