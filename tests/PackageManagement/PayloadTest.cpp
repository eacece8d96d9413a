/*
 * Checks the rules that decide each payload entry inside a package that is itself valid: magic,
 * format version, header length 44, padding that makes the total a multiple of four, the two
 * stored CRCs and the data-length limit. Each case changes the first payload and seals again as
 * needed, so the package passes and only the entry's own check differs. It also shows that the
 * walk continues past a damaged entry whose sizes fit, that uninterpreted fields read
 * little-endian, and that a null payload pointer stops the program.
 */
#include "Crc16.h"
#include "PackageFixture.h"
#include "PackageManager.h"

#include <gtest/gtest.h>

using namespace PackageManagement;
using namespace PackageFixture;

namespace
{
// First payload: id 12, 13 bytes of data (padding 3); second: id 7, 100 bytes.
std::vector<uint8_t> TwoPayloadPackage()
{
    CPackageBuilder Builder;
    Builder.AddPayload(12, Bytes(13, 1), true);
    Builder.AddPayload(7, Bytes(100, 2), false);
    return Builder.Build();
}
} // namespace

// Each row changes a field of the first payload; the payload (when Reseal) and
// the package are sealed again, so the package stays valid and the payload's
// own rule decides.
TEST(PayloadTest, PayloadRulesDecideEachEntryInValidPackage)
{
    struct Row
    {
        const char* Name;
        size_t Offset;
        bool Wide;
        uint32_t Value;
        bool Reseal;
        bool ExpectValid;
    };
    // Offsets are in the first payload's header; 32 is the flags word, whose top two bits hold the
    // padding count and which also carries c_PayloadFlag_Strip, so writing the strip flag alone
    // sets padding 0 and a total of 44 + 13 = 57.
    const Row Rows[] = {
        {"magic", 0, false, 'W', true, false},
        {"payload format version 2", 4, false, 2, true, false},
        {"payload format version 0", 4, false, 0, true, false},
        {"padding count 0 for 13 bytes: total 57", 32, true, c_PayloadFlag_Strip, true, false},
        {"padding count 2 for 13 bytes: total 59", 32, true, 2u << 30, true, false},
        {"stored data CRC wrong", 40, false, 0x1234, false, false},
        {"stored header CRC wrong", 42, false, 0x1234, false, false},
        {"component id changed", 20, true, 99, true, true},
        {"strip option cleared", 32, true, 3u << 30, true, true},
        {"value at 8, not interpreted", 8, true, 0xDEADBEEF, true, true},
        {"value at 28, not interpreted", 28, true, 0xDEADBEEF, true, true},
    };
    for (const Row& Case : Rows)
    {
        SCOPED_TRACE(Case.Name);
        std::vector<uint8_t> Package = TwoPayloadPackage();
        if (Case.Wide)
            Put32(Package, c_FirstPayload + Case.Offset, Case.Value);
        else
            Put16(Package, c_FirstPayload + Case.Offset, static_cast<uint16_t>(Case.Value));
        // Rows with Reseal false keep the written CRC value, which sealing would otherwise
        // recompute.
        if (Case.Reseal)
            CPackageBuilder::SealPayload(Package, c_FirstPayload);
        CPackageBuilder::SealPackage(Package);

        const ExactCopy_t Copy(Package);
        CPackageManager Reader(Copy.pBytes.get(), Copy.Length);
        ASSERT_TRUE(Reader.IsValid());
        ASSERT_GE(Reader.GetPayloadCount(), 1u);
        EXPECT_EQ(Case.ExpectValid, Reader[0].IsValid());
    }
}

// The walk advances by each payload's own total size, so a payload that is
// damaged but whose sizes still fit does not hide the ones after it.
TEST(PayloadTest, DamagedPayloadWithSoundSizesKeepsLaterPayloads)
{
    std::vector<uint8_t> Package = TwoPayloadPackage();
    // The first data byte changes and only the package is sealed again, so the area CRC matches
    // while the first payload's data CRC does not.
    Package[c_FirstPayload + 44] ^= 0xFF;
    CPackageBuilder::SealPackage(Package);
    CPackageManager Reader(Package.data(), Package.size());
    ASSERT_TRUE(Reader.IsValid());
    ASSERT_EQ(2u, Reader.GetPayloadCount());
    EXPECT_FALSE(Reader[0].IsValid());
    EXPECT_TRUE(Reader[1].IsValid());
    EXPECT_EQ(7u, Reader[1].GetComponentId());
}

TEST(PayloadTest, HeaderLengthOtherThan44FailsCheck)
{
    for (uint16_t HeaderLength : {40, 46, 48})
    {
        SCOPED_TRACE(HeaderLength);
        std::vector<uint8_t> Package = TwoPayloadPackage();
        // Offset 6 is the payload header-length field; the payload is sealed again so only the
        // length rule fails, and the stored value is still returned.
        Put16(Package, c_FirstPayload + 6, HeaderLength);
        CPackageBuilder::SealPayload(Package, c_FirstPayload);
        CPackageBuilder::SealPackage(Package);
        const ExactCopy_t Copy(Package);
        CPackageManager Reader(Copy.pBytes.get(), Copy.Length);
        ASSERT_TRUE(Reader.IsValid());
        ASSERT_GE(Reader.GetPayloadCount(), 1u);
        EXPECT_FALSE(Reader[0].IsValid());
        EXPECT_EQ(HeaderLength, Reader[0].GetHeaderSize());
    }
}

TEST(PayloadTest, DataLongerThan8MiBIsEntryWithoutCrcs)
{
    // Data of exactly c_MaxPayloadDataLength bytes is accepted.
    std::vector<uint8_t> Data(c_MaxPayloadDataLength, 0x5A);
    CPackageBuilder Builder;
    Builder.AddPayload(12, Data, false);
    std::vector<uint8_t> Package = Builder.Build();
    {
        CPackageManager Reader(Package.data(), Package.size());
        ASSERT_TRUE(Reader.IsValid());
        EXPECT_TRUE(Reader[0].IsValid());
    }

    // Four bytes more of data, with the padding and lengths to match.
    Package.resize(Package.size() + 4, 0x5A);
    Put32(Package, c_PayloadAreaLengthOffset, static_cast<uint32_t>(Package.size() - 236));
    // Offset 36 is the data length; the entry is invalid even after both seals, yet it stays
    // listed as the only entry.
    Put32(Package, c_FirstPayload + 36, c_MaxPayloadDataLength + 4);
    CPackageBuilder::SealPayload(Package, c_FirstPayload);
    CPackageBuilder::SealPackage(Package);
    CPackageManager Reader(Package.data(), Package.size());
    ASSERT_TRUE(Reader.IsValid());
    ASSERT_EQ(1u, Reader.GetPayloadCount());
    EXPECT_FALSE(Reader[0].IsValid());
}

TEST(PayloadTest, UninterpretedPayloadFieldsReadLittleEndian)
{
    std::vector<uint8_t> Package = TwoPayloadPackage();
    // Offsets 8 to 27 get 0x10 to 0x23, so each value shows its byte order; offset 20, the
    // component id, reads 0x1F1E1D1C.
    for (size_t i = 0; i < 20; ++i)
        Package[c_FirstPayload + 8 + i] = static_cast<uint8_t>(0x10 + i);
    CPackageBuilder::SealPayload(Package, c_FirstPayload);
    CPackageBuilder::SealPackage(Package);
    CPackageManager Reader(Package.data(), Package.size());
    ASSERT_TRUE(Reader.IsValid());
    const auto& Payload = Reader[0];
    EXPECT_TRUE(Payload.IsValid());
    EXPECT_EQ(0x13121110u, Payload.GetValue8());
    EXPECT_EQ(0x17161514u, Payload.GetValue12());
    EXPECT_EQ(0x1B1A1918u, Payload.GetValue16());
    EXPECT_EQ(0x1F1E1D1Cu, Payload.GetComponentId());
    EXPECT_EQ(std::make_pair(uint16_t{0x2120}, uint16_t{0x2322}), Payload.GetPair24());
    // The builder's stored data CRC equals Crc16 over the 13 data bytes.
    EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>(Payload.GetData()), 13), Payload.GetStoredDataCrc());
}

TEST(PayloadTest, NullPayloadPointerStopsProgram)
{
    // Constructing an entry from a null pointer fails the pData assertion in the library source.
    EXPECT_DEATH(CPackageManager::CPayload(nullptr, 44),
                 "Common/PackageManagement/PackageManager/src/PackageManager:[0-9]+: Assertion `pData' failed");
}
