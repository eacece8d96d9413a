/*
 * Tests the free WritePidFile: earlier file content gives way to the bare decimal pid with no
 * newline, and a path inside a missing directory returns false.
 */
#include "PidFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

std::string TestFilePath(const char* Name)
{
    const testing::TestInfo* pInfo = testing::UnitTest::GetInstance()->current_test_info();
    // The file sits in the system temp directory and carries the running test's name, so each test
    // gets its own path.
    return (std::filesystem::temp_directory_path() / (std::string("pidfile-") + pInfo->name() + "-" + Name)).string();
}

std::string Content(const std::string& Path)
{
    std::ifstream File(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

} // namespace

TEST(PidFileTest, EarlierContentIsReplacedByThePidWithoutNewline)
{
    const std::string Path = TestFilePath("t6.pid");
    {
        std::ofstream Old(Path);
        Old << "123456789\nleft over\n";
    }
    EXPECT_TRUE(WritePidFile(Path, 4711));
    EXPECT_EQ("4711", Content(Path));
    std::filesystem::remove(Path);
}

TEST(PidFileTest, UnwritablePathIsReported)
{
    EXPECT_FALSE(WritePidFile(TestFilePath("no-such-directory") + "/t6.pid", 4711));
}
