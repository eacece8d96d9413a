/*
 * Pins the builder's output to fixed bytes: a one-payload package is compared field by field, with
 * its three CRCs and the regions that must stay zero, and a second test reads back several
 * payloads to check that padding brings each total size to a multiple of four.
 */
#include "Crc16.h"
#include "PackageFixture.h"
#include "PackageManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace PackageManagement;
using namespace PackageFixture;

// Every field at its offset, byte by byte: the reader shares the builder's
// offsets, so only fixed numbers here can catch a shared mistake.
TEST(PackageBuilderTest, FieldsLandAtTheirOffsetsLittleEndian)
{
    const std::string Digits = "123456789";
    CPackageBuilder Builder;
    Builder.AddPayload(0x0A0B0C0D, std::vector<uint8_t>(Digits.begin(), Digits.end()), true);
    const std::vector<uint8_t> Package = Builder.Build();
    // 236-byte package header, 44-byte payload header, 9 data bytes and 3 padding bytes to reach a
    // multiple of four: 292.
    ASSERT_EQ(236u + 44 + 9 + 3, Package.size());
    auto At = [&](size_t Offset, std::initializer_list<uint8_t> Expected)
    {
        SCOPED_TRACE(Offset);
        EXPECT_EQ(std::vector<uint8_t>(Expected),
                  std::vector<uint8_t>(Package.begin() + static_cast<std::ptrdiff_t>(Offset),
                                       Package.begin() + static_cast<std::ptrdiff_t>(Offset + Expected.size())));
    };
    At(0, {'V', 'P', 'K', 'G'});
    // Bytes 37 to 39 must be CR, LF and NUL.
    At(37, {0x0D, 0x0A, 0x00});
    // Format version 1, then the package header length 236 (0xEC), both 16-bit little-endian.
    At(40, {0x01, 0x00, 0xEC, 0x00});
    // Payload-area length: 44 + 9 + 3 = 56.
    At(228, {56, 0, 0, 0});
    const uint16_t AreaCrc = Crc16(Package.data() + 236, 56);
    At(232, {static_cast<uint8_t>(AreaCrc), static_cast<uint8_t>(AreaCrc >> 8)});
    // The header CRC covers the first 234 bytes, everything before its own field, the stored area
    // CRC included.
    const uint16_t HeaderCrc = Crc16(Package.data(), 234);
    At(234, {static_cast<uint8_t>(HeaderCrc), static_cast<uint8_t>(HeaderCrc >> 8)});

    // Payload magic, payload format version 1 and payload header length 44 (0x2C).
    At(236, {'V', 'P', 'L', 'D', 0x01, 0x00, 0x2C, 0x00});
    At(256, {0x0D, 0x0C, 0x0B, 0x0A});
    At(268, {0x00, 0x00, 0x00, 0xE0}); // padding 3, strip option
    At(272, {9, 0, 0, 0});
    At(276, {0xC3, 0x31}); // the CRC of "123456789"
    // The payload header CRC covers the payload's first 42 bytes, up to its own field.
    const uint16_t PayloadHeaderCrc = Crc16(Package.data() + 236, 42);
    At(278, {static_cast<uint8_t>(PayloadHeaderCrc), static_cast<uint8_t>(PayloadHeaderCrc >> 8)});
    At(280, {'1', '2', '3', '4', '5', '6', '7', '8', '9', 0, 0, 0});

    // Fields this system does not interpret stay 0.
    for (size_t Offset = 4; Offset < 37; ++Offset)
        EXPECT_EQ(0, Package[Offset]) << Offset;
    for (size_t Offset = 44; Offset < 228; ++Offset)
        EXPECT_EQ(0, Package[Offset]) << Offset;
    for (size_t Offset = 244; Offset < 256; ++Offset)
        EXPECT_EQ(0, Package[Offset]) << Offset;
    for (size_t Offset = 260; Offset < 268; ++Offset)
        EXPECT_EQ(0, Package[Offset]) << Offset;
}

TEST(PackageBuilderTest, PaddingMakesEveryPayloadAMultipleOfFour)
{
    // Padding for data lengths 0 to 5 is (4 - length % 4) % 4; for length 1 that is 3, giving a
    // total of 44 + 1 + 3 = 48.
    const uint32_t Expected[] = {0, 3, 2, 1, 0, 3};
    CPackageBuilder Builder;
    for (size_t Length = 0; Length < 6; ++Length)
        Builder.AddPayload(static_cast<uint32_t>(Length + 1), Bytes(Length, 9), Length % 2 == 0);
    const std::vector<uint8_t> Package = Builder.Build();
    CPackageManager Reader(Package.data(), Package.size());
    ASSERT_TRUE(Reader.IsValid());
    ASSERT_EQ(6u, Reader.GetPayloadCount());
    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Reader[i].IsValid());
        EXPECT_EQ(i + 1, Reader[i].GetComponentId());
        EXPECT_EQ(Expected[i], Reader[i].GetPadding());
        EXPECT_EQ(44 + i + Expected[i], Reader[i].GetTotalSize());
        EXPECT_EQ(i % 2 == 0, (Reader[i].GetFlags() & c_PayloadFlag_Strip) != 0);
    }
}
