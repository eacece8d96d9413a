/*
 * Checks the reader's package-level rules: magic, line end and format version, the header-length
 * field, a payload-area length that with the header must equal the file length and be a multiple
 * of four, and the two stored CRCs. Packages are mostly handed over as exact heap copies so that a
 * read past the end is caught by the sanitizers. A package failing any rule lists no entries,
 * while a valid one exposes its header fields and lists its payloads in file order. Indexing past
 * the entry list ends the program through an assertion.
 */
#include "Crc16.h"
#include "PackageFixture.h"
#include "PackageManager.h"

#include <gtest/gtest.h>

using namespace PackageManagement;
using namespace PackageFixture;

namespace
{
// Totals are 60 (44 + 13 + 3) and 144 (44 + 100), so the payload area is 204 bytes and the file
// 440.
std::vector<uint8_t> TwoPayloadPackage()
{
    CPackageBuilder Builder;
    Builder.AddPayload(12, Bytes(13, 1), true);
    Builder.AddPayload(7, Bytes(100, 2), false);
    return Builder.Build();
}

bool IsValid(const std::vector<uint8_t>& Package)
{
    const ExactCopy_t Copy(Package);
    return CPackageManager(Copy.pBytes.get(), Copy.Length).IsValid();
}
} // namespace

TEST(PackageManagerTest, BuiltPackageIsValidAndListsPayloadsInFileOrder)
{
    const std::vector<uint8_t> Package = TwoPayloadPackage();
    CPackageManager Reader(Package.data(), Package.size());
    ASSERT_TRUE(Reader.IsValid());
    ASSERT_EQ(2u, Reader.GetPayloadCount());

    const auto& First = Reader[0];
    EXPECT_TRUE(First.IsValid());
    EXPECT_EQ(12u, First.GetComponentId());
    EXPECT_EQ(44u, First.GetHeaderSize());
    EXPECT_EQ(13u, First.GetDataSize());
    EXPECT_EQ(3u, First.GetPadding());
    EXPECT_EQ(60u, First.GetTotalSize());
    EXPECT_EQ(c_PayloadFlag_Strip, First.GetFlags() & c_PayloadFlag_Strip);
    // Entries point into the caller's buffer: the first starts right after the 236-byte header.
    EXPECT_EQ(reinterpret_cast<const char*>(Package.data() + c_FirstPayload), First.GetPayload());
    EXPECT_EQ(First.GetPayload() + 44, First.GetData());

    const auto& Second = Reader[1];
    EXPECT_TRUE(Second.IsValid());
    EXPECT_EQ(7u, Second.GetComponentId());
    EXPECT_EQ(0u, Second.GetFlags() & c_PayloadFlag_Strip);
    // The second payload starts at the first one's total size, 60, so the padding is skipped.
    EXPECT_EQ(First.GetPayload() + 60, Second.GetPayload());
    EXPECT_EQ(Bytes(100, 2), std::vector<uint8_t>(Second.GetData(), Second.GetData() + 100));
}

// Each row damages one header field, then seals the package again, so that the
// field's own rule is what fails.
TEST(PackageManagerTest, HeaderFieldRulesHoldEvenWithCorrectCrcs)
{
    struct Row
    {
        const char* Name;
        size_t Offset;
        uint8_t Value;
        bool ExpectValid;
    };
    // The area length 204 fits in its low byte, so writing 208 there claims exactly four bytes
    // more than the file holds.
    const Row Rows[] = {
        {"magic first byte", 0, 'X', false},
        {"magic last byte", 3, 'g', false},
        {"line end CR", 37, 0x0A, false},
        {"line end LF", 38, 0x0D, false},
        {"line end NUL", 39, ' ', false},
        {"format version 2", 40, 2, false},
        {"format version 0", 40, 0, false},
        {"format version high byte", 41, 1, false},
        {"payload-area length 4 more than the file holds", 228, 60 + 144 + 4, false},
        {"text, not interpreted", 4, 'T', true},
        {"last text byte, not interpreted", 36, 'T', true},
        {"value at 44, not interpreted", 44, 0x55, true},
        {"pair at 56, not interpreted", 57, 0x55, true},
        {"byte area, not interpreted", 227, 0x55, true},
    };
    for (const Row& Case : Rows)
    {
        SCOPED_TRACE(Case.Name);
        std::vector<uint8_t> Package = TwoPayloadPackage();
        Package[Case.Offset] = Case.Value;
        CPackageBuilder::SealPackage(Package);
        const ExactCopy_t Copy(Package);
        CPackageManager Reader(Copy.pBytes.get(), Copy.Length);
        EXPECT_EQ(Case.ExpectValid, Reader.IsValid());
        EXPECT_EQ(Case.ExpectValid ? 2u : 0u, Reader.GetPayloadCount());
    }
}

TEST(PackageManagerTest, AnyChangeInCoveredHeaderBytesBreaksHeaderCrc)
{
    const std::vector<uint8_t> Sealed = TwoPayloadPackage();
    // A one-bit flip at each offset the header CRC covers, the stored area CRC at 232 included, is
    // left unsealed and must be detected.
    for (size_t Offset = 0; Offset < 234; ++Offset)
    {
        SCOPED_TRACE(Offset);
        std::vector<uint8_t> Package = Sealed;
        Package[Offset] ^= 0x01;
        EXPECT_FALSE(IsValid(Package));
    }
}

TEST(PackageManagerTest, WrongStoredCrcAloneMakesPackageNotValid)
{
    for (size_t CrcOffset : {c_PayloadAreaCrcOffset, c_PackageHeaderCrcOffset})
    {
        SCOPED_TRACE(CrcOffset);
        std::vector<uint8_t> Package = TwoPayloadPackage();
        // Flips only the top bit of the stored CRC's high byte.
        Package[CrcOffset + 1] ^= 0x80;
        // The area CRC field lies inside the header CRC's coverage, so the header CRC is
        // recomputed to leave the area CRC as the only mismatch.
        if (CrcOffset == c_PayloadAreaCrcOffset)
            Put16(Package, c_PackageHeaderCrcOffset, Crc16(Package.data(), 234));
        EXPECT_FALSE(IsValid(Package));
    }
}

TEST(PackageManagerTest, DamagedPayloadBytesMakePackageNotValidWithNoEntries)
{
    std::vector<uint8_t> Package = TwoPayloadPackage();
    // A flipped data bit without resealing breaks the payload-area CRC and fails the whole
    // package; PayloadTest shows the per-entry result when the package is sealed again.
    Package[c_FirstPayload + 44 + 5] ^= 0x10;
    CPackageManager Reader(Package.data(), Package.size());
    EXPECT_FALSE(Reader.IsValid());
    EXPECT_EQ(0u, Reader.GetPayloadCount());
}

TEST(PackageManagerTest, FileLengthMustEqualHeaderPlusPayloadArea)
{
    const std::vector<uint8_t> Sealed = TwoPayloadPackage();

    // One byte more or fewer than 236 plus the stored area length, with the CRCs recomputed, fails
    // on the length rule alone.
    std::vector<uint8_t> Longer = Sealed;
    Longer.push_back(0);
    CPackageBuilder::SealPackage(Longer);
    EXPECT_FALSE(IsValid(Longer));

    std::vector<uint8_t> Shorter = Sealed;
    Shorter.pop_back();
    CPackageBuilder::SealPackage(Shorter);
    EXPECT_FALSE(IsValid(Shorter));

    // With lengths that disagree, CRCs are never computed; stored CRCs of
    // zero must not then pass for computed ones.
    std::vector<uint8_t> ZeroCrcs = Sealed;
    // Four extra bytes make the file disagree with the stored area length of 204.
    ZeroCrcs.resize(ZeroCrcs.size() + 4);
    Put16(ZeroCrcs, c_PayloadAreaCrcOffset, 0);
    Put16(ZeroCrcs, c_PackageHeaderCrcOffset, 0);
    EXPECT_FALSE(IsValid(ZeroCrcs));
}

TEST(PackageManagerTest, PackageOfHeaderOnlyIsNotValid)
{
    CPackageBuilder Builder;
    // With no payloads the builder gives only the 236-byte header and an area length of 0.
    const std::vector<uint8_t> Empty = Builder.Build();
    ASSERT_EQ(236u, Empty.size());
    EXPECT_FALSE(IsValid(Empty));

    const std::vector<uint8_t> Full = TwoPayloadPackage();
    // Prefixes that end inside the header or exactly at its end, none leaving room for a payload
    // area.
    for (size_t Length : {0u, 1u, 235u, 236u})
    {
        SCOPED_TRACE(Length);
        const std::vector<uint8_t> Short(Full.begin(), Full.begin() + static_cast<std::ptrdiff_t>(Length));
        EXPECT_FALSE(IsValid(Short));
    }
    EXPECT_FALSE(CPackageManager(nullptr, 0).IsValid());
}

TEST(PackageManagerTest, PayloadAreaLengthTwoPastMultipleOfFourIsNotValid)
{
    std::vector<uint8_t> Package = TwoPayloadPackage();
    // 206 bytes of payload area, two past a multiple of four, with the lengths and CRCs otherwise
    // consistent.
    Package.resize(Package.size() + 2);
    Put32(Package, c_PayloadAreaLengthOffset, static_cast<uint32_t>(Package.size() - 236));
    CPackageBuilder::SealPackage(Package);
    EXPECT_FALSE(IsValid(Package));

    // At 208 bytes the area is a multiple of four again and the package passes, even though the
    // four extra zero bytes hold no payload.
    Package.resize(Package.size() + 2);
    Put32(Package, c_PayloadAreaLengthOffset, static_cast<uint32_t>(Package.size() - 236));
    CPackageBuilder::SealPackage(Package);
    EXPECT_TRUE(IsValid(Package));
}

TEST(PackageManagerTest, UninterpretedHeaderFieldsReadLittleEndian)
{
    std::vector<uint8_t> Package = TwoPayloadPackage();
    // A distinct byte at each position exposes the byte order: bytes 44 to 47 read back as
    // 0x04030201.
    const uint8_t Values[20] = {0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x13, 0x14, 0x21, 0x22,
                                0x23, 0x24, 0x31, 0x32, 0x33, 0x34, 0x41, 0x42, 0x43, 0x44};
    std::memcpy(Package.data() + 44, Values, sizeof Values);
    // The byte area runs from 64 to 227, 164 bytes, so index 163 is its last byte.
    Package[64] = 0xA5;
    Package[227] = 0x5A;
    CPackageBuilder::SealPackage(Package);
    CPackageManager Reader(Package.data(), Package.size());
    ASSERT_TRUE(Reader.IsValid());
    EXPECT_EQ(0x04030201u, Reader.GetValue44());
    EXPECT_EQ(0x14131211u, Reader.GetValue48());
    EXPECT_EQ(0x24232221u, Reader.GetValue52());
    EXPECT_EQ(std::make_pair(uint16_t{0x3231}, uint16_t{0x3433}), Reader.GetPair56());
    EXPECT_EQ(0x44434241u, Reader.GetValue60());
    EXPECT_EQ(0xA5, Reader.GetByteArea()[0]);
    EXPECT_EQ(0x5A, Reader.GetByteArea()[163]);
}

TEST(PackageManagerTest, IndexOutOfRangeStopsProgram)
{
    const std::vector<uint8_t> Package = TwoPayloadPackage();
    CPackageManager Reader(Package.data(), Package.size());
    // The pattern accepts the assertion message with the library source path and any line number.
    EXPECT_DEATH(Reader[2], "Common/PackageManagement/PackageManager/src/PackageManager:[0-9]+: "
                            "Assertion `PayloadNumber < m_Payloads.size\\(\\)' failed");
}
