/*
 * Checks the library's CRC-16 (polynomial 0x1021, starting at 0 as in the reference) against a
 * bit-at-a-time reference. The comparisons cover many lengths, start offsets and starting values,
 * plus the standard check value. It also checks that Crc16Update continues a CRC and that
 * Crc16Combine joins two CRCs given the second part's length. One check runs during static
 * initialisation.
 */
#include "Crc16.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Each byte is XORed into the top of the CRC; then, for each of its eight bits, the CRC shifts
// left and XORs 0x1021 when the top bit was set. It is slow but plain, so it gives the expected
// value.
uint16_t BitwiseReference(const uint8_t* Data, size_t Length, uint16_t Crc = 0)
{
    for (size_t i = 0; i < Length; ++i)
    {
        Crc = static_cast<uint16_t>(Crc ^ (Data[i] << 8));
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = static_cast<uint16_t>((Crc & 0x8000) ? (Crc << 1) ^ 0x1021 : Crc << 1);
    }
    return Crc;
}

std::vector<uint8_t> Pattern(size_t Length)
{
    std::vector<uint8_t> Bytes(Length);
    // A fixed-seed linear congruential generator yields the same bytes on every run. Bits 16 to 23
    // of each state are kept because the low bits of such a generator repeat quickly.
    uint32_t x = 12345;
    for (auto& b : Bytes)
    {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return Bytes;
}

// Taken while the program's static objects are still being initialised, as
// this file's come before those of the library it links.
const bool g_bRightBeforeMain = []
{
    // 3 × 49152 + 11 bytes spans three whole multiples of 49152 plus a remainder of 11.
    const auto Bytes = Pattern(3 * 49152 + 11);
    return Crc16(Bytes.data(), Bytes.size()) == BitwiseReference(Bytes.data(), Bytes.size());
}();

// A new seed each run unless CRC16_TEST_SEED repeats one that failed.
uint32_t Seed()
{
    if (const char* Text = std::getenv("CRC16_TEST_SEED"))
        return static_cast<uint32_t>(std::strtoul(Text, nullptr, 0));
    return std::random_device{}();
}
} // namespace

TEST(Crc16Test, CheckValueOfDigits)
{
    const char* Digits = "123456789";
    EXPECT_EQ(0x31C3, Crc16(reinterpret_cast<const uint8_t*>(Digits), std::strlen(Digits)));
    EXPECT_EQ(0x0000, Crc16(nullptr, 0));
}

TEST(Crc16Test, MatchesBitwiseReferenceAtEveryLengthClass)
{
    const auto Bytes = Pattern(150001);
    // Lengths sit at and one either side of 3072, 49152 and 98304, alongside small and odd sizes.
    // Each length runs from an aligned start and from a start one byte further on.
    for (size_t Length : {1u, 2u, 7u, 8u, 9u, 255u, 3071u, 3072u, 3073u, 3083u, 4096u, 49151u, 49152u, 49153u, 70001u,
                          98304u, 98311u, 150000u})
        for (size_t Start : {0u, 1u})
        {
            SCOPED_TRACE(testing::Message() << "length " << Length << ", start " << Start);
            EXPECT_EQ(BitwiseReference(Bytes.data() + Start, Length), Crc16(Bytes.data() + Start, Length));
        }
}

TEST(Crc16Test, UpdateAndCombineEqualOnePass)
{
    const auto Bytes = Pattern(50000);
    const uint16_t Whole = Crc16(Bytes.data(), Bytes.size());
    // Splits at 0 and at the full length leave one part empty, so Update and Combine must handle
    // zero-length data.
    for (size_t Split : {0u, 1u, 44u, 4999u, 49999u, 50000u})
    {
        SCOPED_TRACE(Split);
        const uint16_t Head = Crc16(Bytes.data(), Split);
        const uint16_t Tail = Crc16(Bytes.data() + Split, Bytes.size() - Split);
        EXPECT_EQ(Whole, Crc16Update(Head, Bytes.data() + Split, Bytes.size() - Split));
        // Combine gets only the two CRCs and the tail length; at split 44, for example, the tail
        // is the last 49956 bytes.
        EXPECT_EQ(Whole, Crc16Combine(Head, Tail, Bytes.size() - Split));
    }
}

TEST(Crc16Test, LargeBufferBeforeMainMatchesBitwiseReference)
{
    EXPECT_TRUE(g_bRightBeforeMain);
}

// Random lengths (spread over every scale up to several blocks), start
// offsets and starting values, each through Update and through Combine at a
// random split.
TEST(Crc16Test, RandomRunsMatchBitwiseReference)
{
    const uint32_t RunSeed = Seed();
    SCOPED_TRACE(testing::Message() << "CRC16_TEST_SEED=" << RunSeed);
    std::mt19937 Random(RunSeed);
    constexpr size_t c_LongestScale = 18;
    std::vector<uint8_t> Bytes((size_t{1} << c_LongestScale) + 16);
    for (auto& b : Bytes)
        b = static_cast<uint8_t>(Random());

    for (int Run = 0; Run < 300; ++Run)
    {
        // Length is drawn below 2^Scale for a random Scale, so short lengths come up as often as
        // long ones instead of most runs being tens of thousands of bytes.
        const size_t Scale = Random() % (c_LongestScale + 1);
        const size_t Length = Random() % (size_t{1} << Scale);
        // Offsets of at most 15, with the buffer's 16 spare bytes, keep Data + Length inside the
        // buffer.
        const size_t Offset = Random() % 16;
        const uint16_t Start = static_cast<uint16_t>(Random());
        const size_t Split = Length ? Random() % (Length + 1) : 0;
        const uint8_t* Data = Bytes.data() + Offset;
        const uint16_t Expected = BitwiseReference(Data, Length, Start);

        SCOPED_TRACE(testing::Message() << "length " << Length << ", offset " << Offset << ", start " << Start
                                        << ", split " << Split);
        // ASSERT stops at the first mismatch, and the traced seed lets that run be repeated
        // through CRC16_TEST_SEED.
        ASSERT_EQ(Expected, Crc16Update(Start, Data, Length));
        ASSERT_EQ(Expected,
                  Crc16Combine(Crc16Update(Start, Data, Split), Crc16(Data + Split, Length - Split), Length - Split));
    }
}
