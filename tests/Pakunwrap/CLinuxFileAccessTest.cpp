// The Linux file access for real, on files in a scratch directory.
#include "CLinuxFileReader.h"
#include "CLinuxFileWriter.h"
#include "PackageLoader.h"
#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Pakunwrap;

TEST(CLinuxFileReaderTest, LargeFileLoadsWhole)
{
    CScratchDirectory Scratch;
    std::vector<unsigned char> Bytes((5u << 20) + 3);
    for (size_t i = 0; i < Bytes.size(); ++i)
        Bytes[i] = static_cast<unsigned char>(i * 7 + i / 4096);
    WriteFileBytes(Scratch.Path("big"), Bytes);

    CLinuxFileReader Reader;
    CPackageLoader Loader(Reader);
    ASSERT_TRUE(Loader.Load(Scratch.Path("big")));
    ASSERT_EQ(Bytes.size(), Loader.GetSize());
    EXPECT_EQ(0, std::memcmp(Bytes.data(), Loader.GetData(), Bytes.size()));
}

TEST(CLinuxFileReaderTest, MissingFileAndDirectoryCannotBeOpened)
{
    CScratchDirectory Scratch;
    CLinuxFileReader Reader;
    EXPECT_FALSE(Reader.Open(Scratch.Path("missing")));
    EXPECT_FALSE(Reader.Open(Scratch.Path("")));
}

TEST(CLinuxFileWriterTest, WrittenFileHoldsBytesAndDiscardRemovesIt)
{
    CScratchDirectory Scratch;
    const std::string Path = Scratch.Path("out");
    const uint8_t Bytes[5] = {1, 2, 3, 4, 5};
    CLinuxFileWriter Writer;
    ASSERT_TRUE(Writer.Create(Path));
    ASSERT_TRUE(Writer.Write(Bytes, sizeof Bytes));
    ASSERT_TRUE(Writer.Close());
    EXPECT_EQ(std::vector<unsigned char>(Bytes, Bytes + 5), ReadFileBytes(Path));

    ASSERT_TRUE(Writer.Create(Path));
    ASSERT_TRUE(Writer.Write(Bytes, 2));
    Writer.Discard();
    EXPECT_FALSE(FileExists(Path));
    EXPECT_FALSE(Writer.Create(Scratch.Path("no-such-dir/out")));
}
