#ifndef TESTS_DATASTORE_NVMIMAGE_H
#define TESTS_DATASTORE_NVMIMAGE_H

#include "NVMStore.h"
#include "StoreFixtures.h"
#include "fakes/FakeNVMDevice.h"

#include <memory>
#include <string>
#include <vector>

// Device images written by hand, so that the store's reading of them is
// checked against the layout itself rather than against the store's own
// writing.
namespace NVMImage
{
using namespace StoreFixtures;

// One protected copy: version and table CRC, Data from data offset 0 (the
// rest 0xFF), and the CRC of all that, each big-endian.
inline std::vector<uint8_t> MakeCopy(uint16_t Version, uint16_t TableCRC, const std::vector<uint8_t>& Data)
{
    std::vector<uint8_t> Copy(c_CopyBytes, 0xFF);
    Copy[0] = static_cast<uint8_t>(Version >> 8);
    Copy[1] = static_cast<uint8_t>(Version);
    Copy[2] = static_cast<uint8_t>(TableCRC >> 8);
    Copy[3] = static_cast<uint8_t>(TableCRC);
    std::copy(Data.begin(), Data.end(), Copy.begin() + 4);
    const uint16_t Crc = Crc16(Copy.data(), c_CopyBytes - 2);
    Copy[c_CopyBytes - 2] = static_cast<uint8_t>(Crc >> 8);
    Copy[c_CopyBytes - 1] = static_cast<uint8_t>(Crc);
    return Copy;
}

inline std::vector<uint8_t> MakeImage(const std::vector<uint8_t>& Main, const std::vector<uint8_t>& Backup)
{
    std::vector<uint8_t> Image(c_DeviceBytes, 0xFF);
    std::copy(Main.begin(), Main.end(), Image.begin() + c_MainOffset);
    std::copy(Backup.begin(), Backup.end(), Image.begin() + c_BackupOffset);
    return Image;
}

inline void ExpectBothCopiesValidAndEqual(const std::vector<uint8_t>& Image)
{
    EXPECT_TRUE(CopyIsValid(Image, c_MainOffset));
    EXPECT_TRUE(CopyIsValid(Image, c_BackupOffset));
    EXPECT_EQ(CopyAt(Image, c_MainOffset), CopyAt(Image, c_BackupOffset));
}

// A provider on Device with the manager's figures; its printed lines go to
// *pOutput when given.
inline std::unique_ptr<CNVMStore> NewStore(CFakeNVMDevice& Device, std::string* pOutput = nullptr,
                                           uint32_t DeviceBytes = c_DeviceBytes,
                                           uint32_t UnprotectedBytes = c_UnprotectedBytes)
{
    testing::internal::CaptureStdout();
    auto Store = std::make_unique<CNVMStore>(NVMDevice_T{c_Device, &Device, DeviceBytes, UnprotectedBytes});
    const std::string Output = testing::internal::GetCapturedStdout();
    if (pOutput)
        *pOutput = Output;
    return Store;
}

struct Write_t
{
    uint32_t Offset;
    size_t SizeBytes;
    bool operator==(const Write_t& Other) const { return Offset == Other.Offset && SizeBytes == Other.SizeBytes; }
};

inline std::ostream& operator<<(std::ostream& Stream, const Write_t& Write)
{
    return Stream << "(" << Write.Offset << ", " << Write.SizeBytes << ")";
}

// The device writes made since call FirstCall, as (offset, size).
inline std::vector<Write_t> WritesSince(const CFakeNVMDevice& Device, size_t FirstCall = 0)
{
    std::vector<Write_t> Writes;
    for (size_t i = FirstCall; i < Device.Calls.size(); ++i)
        if (Device.Calls[i].bWrite)
            Writes.push_back({Device.Calls[i].Offset, Device.Calls[i].SizeBytes});
    return Writes;
}
} // namespace NVMImage

#endif
