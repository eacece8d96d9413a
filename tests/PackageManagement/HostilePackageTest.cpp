// Packages whose fields lie about lengths. Each reader here works on an
// exactly sized heap copy, so the sanitizer build turns any read past the
// package into a failure.
#include "PackageFixture.h"
#include "PackageManager.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace PackageManagement;
using namespace PackageFixture;

namespace
{
// Payloads: id 1 with 12 bytes, id 2 with 13 bytes (padding 3), id 3 with 8.
std::vector<uint8_t> ThreePayloadPackage()
{
    CPackageBuilder Builder;
    Builder.AddPayload(1, Bytes(12, 1), false);
    Builder.AddPayload(2, Bytes(13, 2), false);
    Builder.AddPayload(3, Bytes(8, 3), false);
    return Builder.Build();
}

// Start offsets of the second and third payloads, each earlier one being a 44-byte header plus its
// data and padding: 236 + 56 = 292 and 292 + 60 = 352.
constexpr size_t c_Second = c_FirstPayload + 44 + 12;
constexpr size_t c_Third = c_Second + 44 + 13 + 3;

// Every byte that a valid entry claims is touched, so a claim that reaches
// outside the buffer shows up under the sanitizers.
unsigned TouchClaimedBytes(CPackageManager& Reader)
{
    // Only valid entries are read, since an invalid entry may claim any size; GetTotalSize bytes
    // are read from the payload start and GetDataSize bytes from the data start.
    unsigned Sum = 0;
    for (size_t i = 0; i < Reader.GetPayloadCount(); ++i)
    {
        const auto& Payload = Reader[i];
        if (!Payload.IsValid())
            continue;
        for (uint32_t b = 0; b < Payload.GetTotalSize(); ++b)
            Sum += static_cast<uint8_t>(Payload.GetPayload()[b]);
        for (uint32_t b = 0; b < Payload.GetDataSize(); ++b)
            Sum += static_cast<uint8_t>(Payload.GetData()[b]);
    }
    return Sum;
}
} // namespace

TEST(HostilePackageTest, PayloadLengthsThatLieEndWalkWithInvalidEntry)
{
    struct Row
    {
        const char* Name;
        size_t Payload;
        size_t Offset;
        bool Wide;
        uint32_t Value;
        const char* Expected; // one letter per entry: V valid, I invalid
    };
    // Offsets are inside the chosen payload's header: 6 is the 16-bit header length, 32 the flags
    // word with the padding count in its top two bits, 36 the 32-bit data length.
    const Row Rows[] = {
        {"data length reaches past the area", c_Second, 36, true, 1000, "VI"},
        {"data length 0xFFFFFFFF", c_Second, 36, true, 0xFFFFFFFF, "VI"},
        {"total size wraps to 0 in 32 bits", c_Second, 36, true, 0xFFFFFFFF - 46, "VI"},
        {"header length 0xFFFF", c_Second, 6, false, 0xFFFF, "VI"},
        {"header, data and padding all 0", c_Second, 6, false, 0, "VI"},
        {"header length 1, next header cut by the end", c_Third, 6, false, 1, "VVII"},
        {"padding runs past the area", c_Third, 32, true, 3u << 30, "VVI"},
    };
    // In the wrap row the second payload's total is 44 + 0xFFFFFFD1 + 3 = 2^32, which is 0 in 32
    // bits; in the header-length-1 row the third payload totals 1 + 8 + 0 = 9, so a fourth header
    // would start at 361 with only 43 of the 404 bytes left.
    for (const Row& Case : Rows)
    {
        SCOPED_TRACE(Case.Name);
        std::vector<uint8_t> Package = ThreePayloadPackage();
        if (Case.Wide)
            Put32(Package, Case.Payload + Case.Offset, Case.Value);
        else
            Put16(Package, Case.Payload + Case.Offset, static_cast<uint16_t>(Case.Value));
        // Zeroing the header length alone would still leave data length 13 and padding 3; clearing
        // the data length and the flags word too makes the claimed total 0, and the walk must
        // still end after that entry.
        if (Case.Offset == 6 && Case.Value == 0)
        {
            Put32(Package, Case.Payload + 36, 0);
            Put32(Package, Case.Payload + 32, 0);
        }
        // Sealing again keeps the package itself valid, as asserted below, so the walk over its
        // entries always runs.
        CPackageBuilder::SealPayload(Package, Case.Payload);
        CPackageBuilder::SealPackage(Package);

        const ExactCopy_t Copy(Package);
        CPackageManager Reader(Copy.pBytes.get(), Copy.Length);
        ASSERT_TRUE(Reader.IsValid());
        std::string Found;
        for (size_t i = 0; i < Reader.GetPayloadCount(); ++i)
            Found += Reader[i].IsValid() ? 'V' : 'I';
        EXPECT_EQ(Case.Expected, Found);
        TouchClaimedBytes(Reader);
    }
}

TEST(HostilePackageTest, PayloadHeaderCutByEndOfAreaIsLastEntry)
{
    // Each tail is a multiple of four, so the area length stays acceptable, and each is shorter
    // than a 44-byte payload header.
    for (size_t Tail : {4u, 8u, 40u})
    {
        SCOPED_TRACE(Tail);
        std::vector<uint8_t> Package = ThreePayloadPackage();
        const size_t Start = Package.size();
        Package.resize(Start + Tail, 0);
        std::memcpy(Package.data() + Start, c_PayloadMagic, 4);
        // From eight bytes on, the tail also holds the header-length field at offset 6; it claims
        // 4, a header that would fit inside the tail.
        if (Tail >= 8)
            Put16(Package, Start + 6, 4);
        // The file length must equal 236 plus this field, so the field has to cover the appended
        // tail.
        Put32(Package, c_PayloadAreaLengthOffset, static_cast<uint32_t>(Package.size() - 236));
        CPackageBuilder::SealPackage(Package);

        const ExactCopy_t Copy(Package);
        CPackageManager Reader(Copy.pBytes.get(), Copy.Length);
        ASSERT_TRUE(Reader.IsValid());
        ASSERT_EQ(4u, Reader.GetPayloadCount());
        EXPECT_TRUE(Reader[2].IsValid());
        EXPECT_FALSE(Reader[3].IsValid());
    }
}

TEST(HostilePackageTest, HeaderLengthFieldThatLiesMakesPackageNotValid)
{
    // Length is 404: 236 + 56 + 60 + 52.
    const size_t Length = ThreePayloadPackage().size();
    for (bool AreaLengthToMatch : {false, true})
        for (uint16_t HeaderLength : {0, 1, 2, 100, 237, 0xFFFF})
        {
            // When the area length is adjusted, header length plus area length equals the file
            // length, so only the header-length rule can fail; a header length above the file
            // length is skipped there because no area length could match it.
            if (AreaLengthToMatch && HeaderLength > Length)
                continue;
            SCOPED_TRACE(testing::Message() << HeaderLength << (AreaLengthToMatch ? ", area length to match" : ""));
            std::vector<uint8_t> Package = ThreePayloadPackage();
            Put16(Package, c_PackageHeaderLengthOffset, HeaderLength);
            if (AreaLengthToMatch)
                Put32(Package, c_PayloadAreaLengthOffset, static_cast<uint32_t>(Length - HeaderLength));
            CPackageBuilder::SealPackage(Package);
            const ExactCopy_t Copy(Package);
            CPackageManager Reader(Copy.pBytes.get(), Copy.Length);
            EXPECT_FALSE(Reader.IsValid());
            EXPECT_EQ(0u, Reader.GetPayloadCount());
        }
}

TEST(HostilePackageTest, PayloadAreaLengthFieldThatLiesMakesPackageNotValid)
{
    // All four are multiples of four and none equals the file's 168-byte area; adding the last one
    // to the 236-byte header overflows 32 bits.
    for (uint32_t AreaLength : {0u, 4u, 0x7FFFFFFCu, 0xFFFFFFFCu})
    {
        SCOPED_TRACE(AreaLength);
        std::vector<uint8_t> Package = ThreePayloadPackage();
        Put32(Package, c_PayloadAreaLengthOffset, AreaLength);
        CPackageBuilder::SealPackage(Package);
        const ExactCopy_t Copy(Package);
        EXPECT_FALSE(CPackageManager(Copy.pBytes.get(), Copy.Length).IsValid());
    }
}

// Random damage to the payload headers, with the package sealed again so that
// the walk always runs: whatever the fields say, the reader ends and every
// valid entry stays inside the buffer.
TEST(HostilePackageTest, RandomPayloadHeaderDamageNeverReadsOutside)
{
    // A fixed seed makes every round reproducible, so a reported round number can be run again.
    std::mt19937 Random(20240601);
    const std::vector<uint8_t> Sealed = ThreePayloadPackage();
    const size_t Starts[] = {c_FirstPayload, c_Second, c_Third};
    for (int Round = 0; Round < 3000; ++Round)
    {
        std::vector<uint8_t> Package = Sealed;
        const size_t Payload = Starts[Random() % 3];
        for (int Changes = 1 + static_cast<int>(Random() % 3); Changes > 0; --Changes)
        {
            // Mostly the size fields: header length, flags, data length.
            static const size_t c_Fields[] = {6, 7, 32, 35, 36, 37, 38, 39, 0, 4};
            Package[Payload + c_Fields[Random() % 10]] = static_cast<uint8_t>(Random());
        }
        // Half the rounds leave the payload unsealed, so its stored CRCs also disagree with the
        // damaged header.
        if (Random() % 2)
            CPackageBuilder::SealPayload(Package, Payload);
        CPackageBuilder::SealPackage(Package);

        const ExactCopy_t Copy(Package);
        CPackageManager Reader(Copy.pBytes.get(), Copy.Length);
        // Only payload bytes change and the package is sealed again, so the package itself must
        // always stay valid.
        ASSERT_TRUE(Reader.IsValid()) << "round " << Round;
        // Fails if the walk produces more entries than the buffer has bytes, which would mean it
        // stopped advancing.
        ASSERT_LE(Reader.GetPayloadCount(), Package.size()) << "round " << Round;
        TouchClaimedBytes(Reader);
    }
}
