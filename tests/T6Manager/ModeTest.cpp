/*
 * Drives the manager's mode commands through OnRx and checks the mode file it keeps in the scratch
 * etc folder and the shell steps recorded in the timeline. A set command, id 0x29100C read
 * little-endian from the first four bytes, rewrites the file and reboots only when the datagram is
 * well formed and the write fully lands. A mode request, 0x29100D, replies 1 only when the
 * T6Prefix option equals the prefix that mode 1 writes into the file.
 */
#include "Messages/ByteStrings.h"
#include "T6ManagerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{

class ModeTest : public T6ManagerFixture
{
protected:
    std::string ModeFile() const { return Scratch / "etc/T6Manager.conf"; }

    std::string ReadModeFile() const
    {
        std::ifstream File(ModeFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
    }

    void WriteModeFile(const std::string& Content) const { std::ofstream(ModeFile(), std::ios::binary) << Content; }

    // The timeline a reboot leaves: a one-second pause, the reboot command, then a long sleep.
    const std::vector<std::string> c_Reboot{"sleep 1", "run reboot", "sleep 1000"};
};

TEST_F(ModeTest, ModeSetReplacesTheFileAndReboots)
{
    struct Case_t
    {
        const char* Name;
        std::vector<uint8_t> Datagram;
        std::string Content;
    };
    // Only mode 1 writes content. Every other value empties the file, including 0x101 from bytes
    // 01010000 and a missing value read as 0.
    const Case_t Cases[] = {
        {"mode 1", Bytes("0C102900 01000000"), " --T6Prefix Kelvara_ "},
        {"mode 0", Bytes("0C102900 00000000"), ""},
        {"mode 2", Bytes("0C102900 02000000"), ""},
        {"mode 256 + 1", Bytes("0C102900 01010000"), ""},
        {"id only is mode 0", Bytes("0C102900"), ""},
    };
    Start();
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Forget();
        // This is longer than any expected content, so a write that did not truncate the file
        // would leave a tail behind.
        WriteModeFile("old content that is longer than any new one");
        Receive(Case.Datagram);
        EXPECT_EQ(Case.Content, ReadModeFile());
        EXPECT_EQ(c_Reboot, Timeline);
    }
}

TEST_F(ModeTest, InvalidModeSetLeavesTheFileAndDoesNotReboot)
{
    Start();
    WriteModeFile(" --T6Prefix Kelvara_ ");
    // One byte more than the full command, so the whole command is refused.
    Receive(Bytes("0C102900 00000000 00"));
    EXPECT_EQ(" --T6Prefix Kelvara_ ", ReadModeFile());
    EXPECT_TRUE(Timeline.empty());
}

TEST_F(ModeTest, UnwritableFileMeansNoReboot)
{
    Start();
    std::filesystem::remove_all(Scratch / "etc");
    Receive(Bytes("0C102900 01000000"));
    EXPECT_TRUE(Timeline.empty());
    EXPECT_TRUE(Log.Has("Cannot write " + ModeFile()));
}

// A device that takes no data: the file opens but its content never lands.
TEST_F(ModeTest, FileThatCannotBeFilledMeansNoReboot)
{
    Start();
    // The symlink stands where the mode file goes, so the manager opens the device in its place.
    std::filesystem::create_symlink("/dev/full", ModeFile());
    Receive(Bytes("0C102900 01000000"));
    EXPECT_TRUE(Timeline.empty());
    EXPECT_TRUE(Log.Has("Cannot write " + ModeFile()));
}

TEST_F(ModeTest, ModeRequestReportsWhetherTheShortPrefixIsInForce)
{
    const std::pair<const char*, const char*> Cases[] = {
        {"Kelvara_T6_", "03202900 00000000"}, {"Kelvara_", "03202900 01000000"}, {"Kelvara_X", "03202900 00000000"},
        {"Kelvara", "03202900 00000000"},     {"", "03202900 00000000"},
    };
    for (const auto& [Prefix, Reply] : Cases)
    {
        SCOPED_TRACE(Prefix);
        // Set before Start because the manager takes its options when it is created.
        Options.T6Prefix = Prefix;
        Start();
        Receive(Bytes("0D102900"));
        ASSERT_EQ(1u, Sockets.Sent.size());
        EXPECT_EQ(Hex(Bytes(Reply)), Hex(Sockets.Sent[0].Datagram.Data));
        EXPECT_EQ(c_Data, Sockets.Sent[0].Datagram.To);
    }
}

} // namespace
