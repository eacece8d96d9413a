/*
 * Tests the Linux daemon host: GetPid reports this test process's own id, and WritePidFile
 * replaces any earlier file content with just the decimal pid, no newline, and returns false when
 * the file cannot be written.
 */
#include "LinuxDaemonHost.h"

#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
std::string Contents(const std::string& Path)
{
    std::ifstream File(Path, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}
} // namespace

TEST(LinuxDaemonHostTest, PidFileHoldsJustTheNumber)
{
    CScratchDirectory Directory;
    const std::string Path = Directory.Write("KBridge.pid", "123456789\nold content\n");
    CLinuxDaemonHost Host("KBridge", 0);
    EXPECT_EQ(static_cast<int>(getpid()), Host.GetPid());
    EXPECT_TRUE(Host.WritePidFile(Path, 4321));
    EXPECT_EQ("4321", Contents(Path));
}

TEST(LinuxDaemonHostTest, UnwritablePidFileIsReported)
{
    CScratchDirectory Directory;
    CLinuxDaemonHost Host("KBridge", 0);
    EXPECT_FALSE(Host.WritePidFile(Directory / "missing/KBridge.pid", 4321));
    // /dev/full opens fine but fails every write, so false here must come from the write, not the
    // open.
    EXPECT_FALSE(Host.WritePidFile("/dev/full", 4321));
}
