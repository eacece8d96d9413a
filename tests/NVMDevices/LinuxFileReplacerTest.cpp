/*
 * Checks CLinuxFileReplacer::Replace, which swaps in a whole new content for a file and returns
 * whether it managed to. On success only the target remains, with the new bytes and the old
 * permissions. On failure the old content stays, and the replacer leaves no temporary file of its
 * own. The first failure case blocks the target's name with ".tmp" appended, which shows that the
 * replacement goes through that name.
 */
#include "LinuxFileReplacer.h"

#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace
{
class LinuxFileReplacerTest : public ::testing::Test
{
protected:
    bool Replace(const std::vector<uint8_t>& Bytes)
    {
        return CLinuxFileReplacer::Replace(Path, Bytes.data(), Bytes.size());
    }

    CScratchDirectory Dir;
    const std::string Path = Dir / "image.bin";
    // Old and new differ in both size and fill, so a partial or missing replacement shows.
    const std::vector<uint8_t> Old = std::vector<uint8_t>(600, 0x0A);
    const std::vector<uint8_t> New = std::vector<uint8_t>(700, 0x0B);
};
} // namespace

TEST_F(LinuxFileReplacerTest, ReplacesContentAndLeavesOnlyTheFile)
{
    WriteWholeFile(Path, Old);

    EXPECT_TRUE(Replace(New));

    EXPECT_EQ(New, ReadWholeFile(Path));
    EXPECT_EQ(std::vector<std::string>{"image.bin"}, Dir.Names());
}

TEST_F(LinuxFileReplacerTest, CreatesMissingFile)
{
    EXPECT_TRUE(Replace(New));
    EXPECT_EQ(New, ReadWholeFile(Path));
}

TEST_F(LinuxFileReplacerTest, KeepsPermissionsOfReplacedFile)
{
    WriteWholeFile(Path, Old);
    // The replaced file must keep exactly these owner and group bits.
    fs::permissions(Path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    EXPECT_TRUE(Replace(New));

    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
              fs::status(Path).permissions() & fs::perms::mask);
}

TEST_F(LinuxFileReplacerTest, FailureLeavesOldContent)
{
    struct Case_t
    {
        const char* Name;
        void (*Obstruct)(const std::string& Path);
        std::vector<std::string> NamesAfter;
    };
    // The first case's blocking .tmp directory is the test's own and stays, which is why two names
    // are listed after it. The second case makes the target a non-empty directory, so the final
    // rename cannot replace it.
    const Case_t Cases[] = {
        {"temporary file cannot be created",
         [](const std::string& Target) { fs::create_directory(Target + ".tmp"); },
         {"image.bin", "image.bin.tmp"}},
        {"temporary file cannot be renamed over the target",
         [](const std::string& Target)
         {
             fs::remove(Target);
             fs::create_directories(Target + "/occupied");
         },
         {"image.bin"}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Both names are cleared every round, because the previous case can leave a directory at
        // either one.
        fs::remove_all(Path);
        fs::remove_all(Path + ".tmp");
        WriteWholeFile(Path, Old);
        Case.Obstruct(Path);
        // Recorded before the call, because the second case leaves no regular file whose content
        // could be compared.
        const bool bTargetIsFile = fs::is_regular_file(Path);

        EXPECT_FALSE(Replace(New));

        if (bTargetIsFile)
        {
            EXPECT_EQ(Old, ReadWholeFile(Path));
        }
        else
        {
            EXPECT_TRUE(fs::exists(Path + "/occupied"));
        }
        EXPECT_EQ(Case.NamesAfter, Dir.Names()) << "a temporary file was left behind";
    }
}

TEST_F(LinuxFileReplacerTest, MissingDirectoryFailsAndCreatesNothing)
{
    // With a missing parent directory the call fails and creates neither the directory nor any
    // file.
    EXPECT_FALSE(CLinuxFileReplacer::Replace(Dir / "absent/image.bin", New.data(), New.size()));
    EXPECT_TRUE(Dir.Names().empty());
}
