#include "GPIOWPLDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

class GPIOWPLDriverTest : public ::testing::Test
{
protected:
    std::vector<std::string> Commands;
    Clock::time_point LastCommandTime;
    CGPIOWPLDriver Driver{[this](const std::string& Command)
                          {
                              Commands.push_back(Command);
                              LastCommandTime = Clock::now();
                          }};
};
} // namespace

TEST_F(GPIOWPLDriverTest, ConstructionExportsLineAndProtects)
{
    const std::vector<std::string> Expected = {
        "echo 20 > /sys/class/gpio/export",
        "echo out > /sys/class/gpio/gpio20/direction",
        "echo 1 > /sys/class/gpio/gpio20/value",
    };
    EXPECT_EQ(Expected, Commands);
}

TEST_F(GPIOWPLDriverTest, DisableLowersAndEnableRaisesAfterWriteCycle)
{
    Commands.clear();

    Driver.DisableWriteProtect();
    const auto Start = Clock::now();
    Driver.EnableWriteProtect();

    const std::vector<std::string> Expected = {
        "echo 0 > /sys/class/gpio/gpio20/value",
        "echo 1 > /sys/class/gpio/gpio20/value",
    };
    EXPECT_EQ(Expected, Commands);
    // Enable must raise the line at least 10 ms after disable returned, measured up to the time
    // the last command was recorded.
    EXPECT_GE(LastCommandTime - Start, std::chrono::milliseconds(10)) << "raised before the write cycle could end";
}
