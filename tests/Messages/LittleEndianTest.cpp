/*
 * Pins the byte order used on the wire. The LittleEndian helpers write and read 16- and 32-bit
 * values least significant byte first. ReadMessageId takes a message's id from the first four
 * bytes of a payload or datagram in that same order, and refuses anything shorter.
 */
#include "ByteStrings.h"
#include "KelvaraMessageIds.h"
#include "ByteOrder.h"

#include <gtest/gtest.h>

TEST(LittleEndianTest, KnownValuesTravelLeastSignificantByteFirst)
{
    struct Row_t
    {
        uint32_t Value;
        const char* Wire;
    } const Rows[] = {
        {0xE8000100, "00 01 00 E8"}, // 232.0.1.0
        {0xE0000001, "01 00 00 E0"}, // 224.0.0.1
        {0x00291002, "02 10 29 00"}, {0xFFFFFFFF, "FF FF FF FF"}, {0x01020304, "04 03 02 01"},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Wire);
        uint8_t Wire[4] = {};
        // Each row is checked in both directions, so Write32 and Read32 must be exact inverses of
        // each other.
        LittleEndian::Write32(Wire, Row.Value);
        EXPECT_EQ(Row.Wire, Hex(Wire, 4));
        EXPECT_EQ(Row.Value, LittleEndian::Read32(Bytes(Row.Wire).data()));
    }
}

TEST(LittleEndianTest, SixteenBitValuesTouchTwoBytesOnly)
{
    uint8_t Wire[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // The write lands one byte into a buffer filled with 0xAA, so a stray write outside the two
    // target bytes would show in the hex.
    LittleEndian::Write16(Wire + 1, 5190);
    EXPECT_EQ("AA 46 14 AA", Hex(Wire, 4));
    EXPECT_EQ(5190, LittleEndian::Read16(Wire + 1));
    EXPECT_EQ(0x8001, LittleEndian::Read16(Bytes("01 80").data()));
}

TEST(MessageIdTest, PayloadShorterThanFourBytesHasNoId)
{
    const auto Payload = Bytes("02 10 29 00 07");
    for (size_t Size = 0; Size <= Payload.size(); ++Size)
    {
        SCOPED_TRACE(Size);
        // Seeded with a non-zero value to prove that a failed read clears Id to zero rather than
        // leaving it untouched.
        uint32_t Id = 0xDEAD;
        const bool bHasId = ReadMessageId(Payload.data(), Size, Id);
        EXPECT_EQ(Size >= 4, bHasId);
        // Only the first four bytes count: the fifth byte, 07, never enters the id.
        EXPECT_EQ(Size >= 4 ? 0x291002u : 0u, Id);
    }
    uint32_t Id = 0xDEAD;
    EXPECT_FALSE(ReadMessageId(nullptr, 0, Id));
    EXPECT_EQ(0u, Id);
}

TEST(MessageIdTest, DatagramIdIsItsFirstFourBytes)
{
    Datagram_t Datagram;
    Datagram.Data = Bytes("03 00 00 00 FF");
    uint32_t Id = 0;
    EXPECT_TRUE(ReadMessageId(Datagram, Id));
    EXPECT_EQ(c_MsgId_SystemUpdateCmd, Id);

    Datagram.Data = Bytes("03 00 00");
    EXPECT_FALSE(ReadMessageId(Datagram, Id));
}
