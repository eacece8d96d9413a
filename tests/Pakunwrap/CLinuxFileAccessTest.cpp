// The Linux file access for real, on files in a scratch directory.
#include "CLinuxFileReader.h"
#include "CLinuxFileWriter.h"
#include "PackageLoader.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

using namespace Pakunwrap;

TEST(CLinuxFileReaderTest, LargeFileLoadsWhole)
{
    CScratchDirectory Scratch;
    // 5 MiB plus 3 bytes; adding i / 4096 makes bytes at the same position in neighbouring
    // 4096-byte blocks differ by 1, since 7 * 4096 is a multiple of 256.
    std::vector<unsigned char> Bytes((5u << 20) + 3);
    for (size_t i = 0; i < Bytes.size(); ++i)
        Bytes[i] = static_cast<unsigned char>(i * 7 + i / 4096);
    WriteWholeFile(Scratch / "big", Bytes);

    CLinuxFileReader Reader;
    CPackageLoader Loader(Reader);
    ASSERT_TRUE(Loader.Load(Scratch / "big"));
    ASSERT_EQ(Bytes.size(), Loader.GetSize());
    EXPECT_EQ(0, std::memcmp(Bytes.data(), Loader.GetData(), Bytes.size()));
}

TEST(CLinuxFileReaderTest, MissingFileAndDirectoryCannotBeOpened)
{
    CScratchDirectory Scratch;
    CLinuxFileReader Reader;
    EXPECT_FALSE(Reader.Open(Scratch / "missing"));
    // Scratch / "" names the scratch directory itself with a trailing separator, so opening a
    // directory must fail.
    EXPECT_FALSE(Reader.Open(Scratch / ""));
}

TEST(CLinuxFileReaderTest, EmptyFileAndDeviceAreNotMapped)
{
    CScratchDirectory Scratch;
    WriteWholeFile(Scratch / "empty", {});
    for (const std::string& Path : {Scratch / "empty", std::string("/dev/zero")})
    {
        SCOPED_TRACE(Path);
        CLinuxFileReader Reader;
        ASSERT_TRUE(Reader.Open(Path));
        // Open succeeds for both, but an empty file and a character device give no mapping.
        EXPECT_EQ(nullptr, Reader.Map(Path == "/dev/zero" ? 4096 : 0));
    }
}

// Reading a mapped file past the end it shrank to would end the program with
// SIGBUS; instead the bytes read as zero and the shrink is reported, whether
// or not the lost part was touched.
TEST(CLinuxFileReaderTest, MappedFileThatShrinksReadsZerosAndSaysSo)
{
    const long Page = sysconf(_SC_PAGESIZE);
    // Five pages plus 100 bytes; truncating to one page plus 10 keeps index Page + 5 inside the
    // file and puts Page * 3 and Size - 1 beyond it.
    const size_t Size = static_cast<size_t>(Page) * 5 + 100;
    for (const bool bTouchLostPart : {false, true})
    {
        SCOPED_TRACE(bTouchLostPart ? "lost part read" : "lost part not read");
#ifdef TEST_UNDER_EMULATOR
        // GTEST_SKIP returns from the test, so the pass that does not read the lost part, which
        // comes first, has already run.
        if (bTouchLostPart)
            GTEST_SKIP() << "the emulator raises no SIGBUS for a mapped file's lost part";
#endif
        CScratchDirectory Scratch;
        const std::string Path = Scratch / "pkg";
        WriteWholeFile(Path, std::vector<unsigned char>(Size, 0xA5));

        CLinuxFileReader Reader;
        uint64_t Mapped = 0;
        ASSERT_TRUE(Reader.Open(Path));
        ASSERT_TRUE(Reader.GetSize(Mapped));
        // The mapping is read through a volatile pointer, so each access is a fresh load that sees
        // the file's current state.
        const volatile uint8_t* pData = Reader.Map(Size);
        ASSERT_NE(nullptr, pData);
        // Nothing has shrunk yet, so the whole file is still reported present.
        EXPECT_TRUE(Reader.IsMappedFileWhole());

        ASSERT_EQ(0, truncate(Path.c_str(), Page + 10));
        EXPECT_EQ(0xA5, pData[Page + 5]);
        if (bTouchLostPart)
        {
            EXPECT_EQ(0, pData[Page * 3]);
            EXPECT_EQ(0, pData[Size - 1]);
        }
        // The shrink is reported even in the pass that never read the lost part.
        EXPECT_FALSE(Reader.IsMappedFileWhole());
        Reader.Close();
    }
}

TEST(CLinuxFileWriterTest, WrittenFileHoldsBytesAndDiscardRemovesIt)
{
    CScratchDirectory Scratch;
    const std::string Path = Scratch / "out";
    const std::string Keep = Scratch / "pkg";
    const uint8_t Bytes[5] = {1, 2, 3, 4, 5};
    CLinuxFileWriter Writer;
    // Keep names a file that does not exist yet and differs from Path, so Create goes ahead.
    ASSERT_EQ(CreateResult_T::e_Created, Writer.Create(Path, Keep));
    ASSERT_TRUE(Writer.Write(Bytes, sizeof Bytes));
    ASSERT_TRUE(Writer.Close());
    EXPECT_EQ(std::vector<unsigned char>(Bytes, Bytes + 5), ReadWholeFile(Path));

    ASSERT_EQ(CreateResult_T::e_Created, Writer.Create(Path, Keep));
    ASSERT_TRUE(Writer.Write(Bytes, 2));
    // Discard after a partial write removes the output instead of leaving a short file.
    Writer.Discard();
    EXPECT_FALSE(FileExists(Path));
    // An output path whose directory does not exist gives e_Failed.
    EXPECT_EQ(CreateResult_T::e_Failed, Writer.Create(Scratch / "no-such-dir/out", Keep));
}

// Whatever name reaches the kept file, it keeps every byte; any other file
// the name reaches is emptied before it is written.
TEST(CLinuxFileWriterTest, KeptFileIsNeverOpenedOtherFilesAreEmptied)
{
    struct Row
    {
        const char* Name;
        const char* Output; // made in the scratch directory as described
        bool IsKept;
    };
    const Row Rows[] = {
        {"same name", "pkg", true},
        {"symbolic link", "link", true},
        {"link to a link", "link2", true},
        {"hard link", "hard", true},
        {"path through a linked directory", "dirlink/pkg", true},
        {"another file", "other", false},
        {"symbolic link to another file", "otherlink", false},
    };
    const std::vector<unsigned char> Package(4000, 0x5A);
    const uint8_t Payload[3] = {7, 8, 9};
    for (const Row& Case : Rows)
    {
        SCOPED_TRACE(Case.Name);
        CScratchDirectory Scratch;
        const std::string Keep = Scratch / "pkg";
        WriteWholeFile(Keep, Package);
        WriteWholeFile(Scratch / "other", Package);
        // link points to pkg by absolute path, link2 to link by a relative name, hard is a second
        // name for the same file, dirlink is the scratch directory itself so dirlink/pkg is pkg,
        // and otherlink points to other.
        ASSERT_EQ(0, symlink(Keep.c_str(), (Scratch / "link").c_str()));
        ASSERT_EQ(0, symlink("link", (Scratch / "link2").c_str()));
        ASSERT_EQ(0, link(Keep.c_str(), (Scratch / "hard").c_str()));
        ASSERT_EQ(0, symlink(".", (Scratch / "dirlink").c_str()));
        ASSERT_EQ(0, symlink("other", (Scratch / "otherlink").c_str()));

        CLinuxFileWriter Writer;
        const CreateResult_T Result = Writer.Create(Scratch / Case.Output, Keep);
        // The kept file must still hold all 4000 bytes whether Create refused or succeeded.
        EXPECT_EQ(Package, ReadWholeFile(Keep));
        if (Case.IsKept)
        {
            EXPECT_EQ(CreateResult_T::e_IsKeptFile, Result);
            continue;
        }
        ASSERT_EQ(CreateResult_T::e_Created, Result);
        ASSERT_TRUE(Writer.Write(Payload, sizeof Payload));
        ASSERT_TRUE(Writer.Close());
        // For otherlink the write goes through the link to other; three bytes there rather than
        // 4000 show it was emptied first.
        EXPECT_EQ(std::vector<unsigned char>(Payload, Payload + 3), ReadWholeFile(Scratch / "other"));
    }
}
