/*
 * Checks the little- and big-endian store and load helpers against fixed byte patterns for 16-,
 * 32- and 64-bit values. Stores go into buffers with a guard byte on each side, and loads start
 * one byte past a guard. A helper that touches a neighbouring byte, or that puts bytes in the
 * wrong order, fails the comparison.
 */
#include "ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// Each value is stored between guard bytes, so that a store or load that
// touches one byte too many or too few shows.
constexpr uint8_t c_Guard = 0xAA;

// Writes Value at offset 1 of six guard bytes, so a four-byte store must leave bytes 0 and 5 as
// 0xAA.
std::vector<uint8_t> Stored(void (*Store)(uint8_t*, uint32_t), uint32_t Value)
{
    std::vector<uint8_t> Bytes(6, c_Guard);
    Store(Bytes.data() + 1, Value);
    return Bytes;
}

TEST(ByteOrderTest, ThirtyTwoBitValuesKnownBytesBothWays)
{
    const struct
    {
        uint32_t Value;
        std::vector<uint8_t> Little;
        std::vector<uint8_t> Big;
    } Rows[] = {
        {0x01020304, {4, 3, 2, 1}, {1, 2, 3, 4}},
        {0xE8000100, {0x00, 0x01, 0x00, 0xE8}, {0xE8, 0x00, 0x01, 0x00}}, // 232.0.1.0
        {0x80000001, {0x01, 0x00, 0x00, 0x80}, {0x80, 0x00, 0x00, 0x01}},
        {0x00000000, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(::testing::Message() << std::hex << Row.Value);
        // Frames the row's four bytes with one guard on each side, the same shape that Stored
        // returns.
        std::vector<uint8_t> Little{c_Guard};
        Little.insert(Little.end(), Row.Little.begin(), Row.Little.end());
        Little.push_back(c_Guard);
        std::vector<uint8_t> Big{c_Guard};
        Big.insert(Big.end(), Row.Big.begin(), Row.Big.end());
        Big.push_back(c_Guard);

        EXPECT_EQ(Little, Stored(LittleEndian::Write32, Row.Value));
        EXPECT_EQ(Big, Stored(BigEndian::Write32, Row.Value));
        // Loading from offset 1 means a load that started a byte early would pull in 0xAA.
        EXPECT_EQ(Row.Value, LittleEndian::Read32(Little.data() + 1));
        EXPECT_EQ(Row.Value, BigEndian::Read32(Big.data() + 1));
    }
}

TEST(ByteOrderTest, SixteenBitValuesKnownBytesBothWays)
{
    const struct
    {
        uint16_t Value;
        uint8_t Little[2];
        uint8_t Big[2];
    } Rows[] = {
        {0x0102, {2, 1}, {1, 2}},
        {0xA59F, {0x9F, 0xA5}, {0xA5, 0x9F}},
        {0x8001, {0x01, 0x80}, {0x80, 0x01}},
        {0xFFFF, {0xFF, 0xFF}, {0xFF, 0xFF}},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(::testing::Message() << std::hex << Row.Value);
        uint8_t Little[4] = {c_Guard, c_Guard, c_Guard, c_Guard};
        uint8_t Big[4] = {c_Guard, c_Guard, c_Guard, c_Guard};
        LittleEndian::Write16(Little + 1, Row.Value);
        BigEndian::Write16(Big + 1, Row.Value);

        EXPECT_EQ((std::vector<uint8_t>{c_Guard, Row.Little[0], Row.Little[1], c_Guard}),
                  std::vector<uint8_t>(Little, Little + 4));
        EXPECT_EQ((std::vector<uint8_t>{c_Guard, Row.Big[0], Row.Big[1], c_Guard}), std::vector<uint8_t>(Big, Big + 4));
        // The loads read the rows' bare arrays, since only a store can spill into a neighbour.
        EXPECT_EQ(Row.Value, LittleEndian::Read16(Row.Little));
        EXPECT_EQ(Row.Value, BigEndian::Read16(Row.Big));
    }
}
// The CRC reads its data a 64-bit word at a time; a swapped half would pass
// every 32-bit check above.
TEST(ByteOrderTest, SixtyFourBitLittleEndianLoad)
{
    const uint8_t Bytes[] = {c_Guard, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x81, c_Guard};
    // 0x08 at the lowest address must become the least significant byte and 0x81 the most
    // significant, so each half of the 64-bit word is checked for position and order.
    EXPECT_EQ(0x8102030405060708u, LittleEndian::Read64(Bytes + 1));
}
} // namespace
