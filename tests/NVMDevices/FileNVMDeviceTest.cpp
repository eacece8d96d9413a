/*
 * Checks CFileNVMDevice, which keeps a fixed-size image in memory backed by one file. A missing
 * file reads as all 0xFF, and a shorter or longer file fills or is cut to the device size. Reads
 * are served from the image and never touch the file. A successful write stores the whole image
 * through a temporary name made by appending ".tmp"; a store that cannot finish leaves the old
 * file alone and still reports success. Each test gets its own scratch directory from the fixture,
 * so Dir.Names() shows exactly which files were left behind.
 */
#include "FileNVMDevice.h"

#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Device size in bytes; 8192 also sets the edges that the range cases below probe.
const size_t c_DeviceBytes = 8192;

// Builds a varying pattern so that a misplaced or missing byte shows up: byte i is (i*13+1) mod
// 256, so byte 20 is 261 mod 256 = 5.
std::vector<uint8_t> Pattern(size_t SizeBytes)
{
    std::vector<uint8_t> Bytes(SizeBytes);
    for (size_t i = 0; i < SizeBytes; ++i)
        Bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    return Bytes;
}

class FileNVMDeviceTest : public ::testing::Test
{
protected:
    // Reads the whole image through the device and expects 1, the success result.
    std::vector<uint8_t> ReadDevice(CFileNVMDevice& Device)
    {
        std::vector<uint8_t> Image(c_DeviceBytes);
        EXPECT_EQ(1u, Device.Read(0, Image.data(), Image.size()));
        return Image;
    }

    CScratchDirectory Dir;
    // The file sits in the per-test scratch directory, so no two tests share it.
    const std::string FileName = Dir / "VexT6NVM.bin";
};
} // namespace

TEST_F(FileNVMDeviceTest, MissingFileReadsBlankAndDestructionCreatesBlankFile)
{
    {
        CFileNVMDevice Device(FileName, c_DeviceBytes);
        EXPECT_FALSE(Device.IsLoaded());
        EXPECT_EQ(std::vector<uint8_t>(c_DeviceBytes, 0xFF), ReadDevice(Device));
        EXPECT_FALSE(std::filesystem::exists(FileName)) << "reads must not touch the file";
    }
    // The device went out of scope at the brace above, and its destruction wrote the blank 0xFF
    // image even though nothing was ever written.
    EXPECT_EQ(std::vector<uint8_t>(c_DeviceBytes, 0xFF), ReadWholeFile(FileName));
    EXPECT_EQ(std::vector<std::string>{"VexT6NVM.bin"}, Dir.Names());
}

TEST_F(FileNVMDeviceTest, ShortFileFillsStartOfImageAndFirstWriteStoresFullSize)
{
    // 100 bytes is far short of the 8192-byte device, so the rest of the image must stay 0xFF.
    const auto Stored = Pattern(100);
    WriteWholeFile(FileName, Stored);
    CFileNVMDevice Device(FileName, c_DeviceBytes);
    EXPECT_TRUE(Device.IsLoaded());

    auto Expected = Stored;
    Expected.resize(c_DeviceBytes, 0xFF);
    EXPECT_EQ(Expected, ReadDevice(Device));
    EXPECT_EQ(Stored, ReadWholeFile(FileName)) << "loading must not rewrite the file";

    // One byte at 5000, well past the stored 100, makes the store write all 8192 bytes, including
    // the 0xFF fill.
    const uint8_t Byte = 0x42;
    EXPECT_EQ(1u, Device.Write(5000, &Byte, 1));
    Expected[5000] = Byte;
    EXPECT_EQ(Expected, ReadWholeFile(FileName));
}

TEST_F(FileNVMDeviceTest, LongFileLoadsDeviceSizeOnlyAndIsCutOnStore)
{
    // 808 bytes more than the device; only the first 8192 may be loaded.
    const auto Stored = Pattern(c_DeviceBytes + 808);
    WriteWholeFile(FileName, Stored);
    CFileNVMDevice Device(FileName, c_DeviceBytes);
    EXPECT_TRUE(Device.IsLoaded());

    const std::vector<uint8_t> Expected(Stored.begin(), Stored.begin() + c_DeviceBytes);
    EXPECT_EQ(Expected, ReadDevice(Device));
    // Writing byte 0 with its own value leaves the image unchanged but forces a store, which must
    // drop the extra 808 bytes.
    const uint8_t Byte = Expected[0];
    EXPECT_EQ(1u, Device.Write(0, &Byte, 1));
    EXPECT_EQ(Expected, ReadWholeFile(FileName));
}

TEST_F(FileNVMDeviceTest, ReadsComeFromImageNotFromFile)
{
    WriteWholeFile(FileName, Pattern(c_DeviceBytes));
    CFileNVMDevice Device(FileName, c_DeviceBytes);
    // The file is overwritten after construction to show that the device does not read it again.
    WriteWholeFile(FileName, std::vector<uint8_t>(c_DeviceBytes, 0));

    EXPECT_EQ(Pattern(c_DeviceBytes), ReadDevice(Device));
}

TEST_F(FileNVMDeviceTest, EveryWriteStoresWholeImage)
{
    CFileNVMDevice Device(FileName, c_DeviceBytes);
    const uint8_t First[] = {1, 2, 3};
    const uint8_t Second[] = {9, 8};

    EXPECT_EQ(1u, Device.Write(256, First, sizeof First));
    // 2 bytes at 8190 end exactly on the last byte of the device.
    EXPECT_EQ(1u, Device.Write(8190, Second, sizeof Second));

    std::vector<uint8_t> Expected(c_DeviceBytes, 0xFF);
    std::copy(std::begin(First), std::end(First), Expected.begin() + 256);
    std::copy(std::begin(Second), std::end(Second), Expected.begin() + 8190);
    EXPECT_EQ(Expected, ReadWholeFile(FileName));
    EXPECT_EQ(Expected, ReadDevice(Device));
}

TEST_F(FileNVMDeviceTest, RangesOutsideDeviceFailAndChangeNothing)
{
    struct Case_t
    {
        uint32_t Offset;
        size_t SizeBytes;
        uint32_t Expected;
    };
    // Expected is 1 for success and 2 for failure. The cases probe zero sizes, the edges at 8191
    // and 8192, and offsets or sizes whose sum would wrap.
    const Case_t Cases[] = {
        {0, 0, 2},
        {100, 0, 2},
        {8191, 1, 1},
        {8192, 1, 2},
        {0, 8192, 1},
        {0, 8193, 2},
        {1, 8192, 2},
        {8000, 193, 2},
        {std::numeric_limits<uint32_t>::max(), 1, 2},
        {1, std::numeric_limits<size_t>::max(), 2},
    };
    const std::vector<uint8_t> Zeros(c_DeviceBytes + 1, 0x00);
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.SizeBytes) + " bytes at " + std::to_string(Case.Offset));
        // A fresh device on a missing file for each case keeps one case's store from showing up in
        // the next.
        std::filesystem::remove(FileName);
        CFileNVMDevice Device(FileName, c_DeviceBytes);
        // The buffer is prefilled with 0x77 so that a refused read which still copies bytes shows
        // in Buffer[0].
        std::vector<uint8_t> Buffer(c_DeviceBytes + 1, 0x77);

        EXPECT_EQ(Case.Expected, Device.Read(Case.Offset, Buffer.data(), Case.SizeBytes));
        // A good read copies from the blank image, so the first byte becomes 0xFF; a refused read
        // leaves 0x77.
        EXPECT_EQ(Case.Expected == 1 ? 0xFF : 0x77, Buffer[0]);
        EXPECT_EQ(Case.Expected, Device.Write(Case.Offset, Zeros.data(), Case.SizeBytes));

        // A fresh device has stored nothing, so the file can only come from an accepted write.
        EXPECT_EQ(Case.Expected == 1, std::filesystem::exists(FileName)) << "only a good write stores";
        if (Case.Expected != 1)
        {
            EXPECT_EQ(std::vector<uint8_t>(c_DeviceBytes, 0xFF), ReadDevice(Device));
        }
    }
}

TEST_F(FileNVMDeviceTest, UnstorableWriteKeepsOldFileAndStillSucceeds)
{
    const auto Old = Pattern(c_DeviceBytes);
    WriteWholeFile(FileName, Old);
    CFileNVMDevice Device(FileName, c_DeviceBytes);
    // Occupying the temporary file's name makes every store fail before the
    // old file could be touched.
    std::filesystem::create_directory(FileName + ".tmp");

    const uint8_t Byte = 0x00;
    // The store fails against the directory at the .tmp name, yet the write still reports success.
    EXPECT_EQ(1u, Device.Write(10, &Byte, 1));

    EXPECT_EQ(Old, ReadWholeFile(FileName));
    EXPECT_EQ(0x00, ReadDevice(Device)[10]) << "the image keeps what the file could not";

    // Once the name is free again, the next store writes the whole image, so byte 10 from the
    // failed store lands in the file along with byte 11.
    std::filesystem::remove(FileName + ".tmp");
    EXPECT_EQ(1u, Device.Write(11, &Byte, 1));
    auto Expected = Old;
    Expected[10] = Expected[11] = 0x00;
    EXPECT_EQ(Expected, ReadWholeFile(FileName));
    EXPECT_EQ(std::vector<std::string>{"VexT6NVM.bin"}, Dir.Names());
}

TEST_F(FileNVMDeviceTest, StrandedTemporaryFileIsIgnoredAndReplaced)
{
    const auto Old = Pattern(c_DeviceBytes);
    WriteWholeFile(FileName, Old);
    // A leftover temporary file with a different size and content must neither be loaded nor
    // survive.
    WriteWholeFile(FileName + ".tmp", std::vector<uint8_t>(3000, 0x11));

    {
        CFileNVMDevice Device(FileName, c_DeviceBytes);
        EXPECT_EQ(Old, ReadDevice(Device));
    }

    // The store on destruction goes through the .tmp name, so the leftover is gone and the real
    // file keeps its content.
    EXPECT_EQ(Old, ReadWholeFile(FileName));
    EXPECT_EQ(std::vector<std::string>{"VexT6NVM.bin"}, Dir.Names());
}

TEST_F(FileNVMDeviceTest, NameOfDirectoryLoadsNothingAndLeavesNoTemporaryFile)
{
    // A non-empty directory occupies the file's name, so loading finds nothing and no store can
    // replace it.
    std::filesystem::create_directories(FileName + "/inside");
    {
        CFileNVMDevice Device(FileName, c_DeviceBytes);
        EXPECT_FALSE(Device.IsLoaded());
        EXPECT_EQ(std::vector<uint8_t>(c_DeviceBytes, 0xFF), ReadDevice(Device));
        const uint8_t Byte = 0;
        // The write still succeeds, as any write does whose store cannot finish.
        EXPECT_EQ(1u, Device.Write(0, &Byte, 1));
    }
    EXPECT_TRUE(std::filesystem::is_directory(FileName));
    // The failed store must not leave a .tmp file behind.
    EXPECT_EQ(std::vector<std::string>{"VexT6NVM.bin"}, Dir.Names());
}

TEST(FileNVMDeviceDeathTest, EmptyFileNameIsAContractBreach)
{
    // An empty file name trips an assertion in the constructor, so the process dies with a message
    // naming the check.
    EXPECT_DEATH(
        CFileNVMDevice("", c_DeviceBytes),
        "src/Common/DataStore/FileNVMDevice/FileNVMDevice:[0-9]+: Assertion `m_NVMFile.size\\(\\) > 0' failed");
}
