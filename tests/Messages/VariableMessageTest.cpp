/*
 * Covers CKelvaraVariableMessage, a growable message buffer whose first four bytes are its body
 * type's id. A write at any offset extends the buffer with zero fill, and a read past the current
 * size fails and yields zero. A received payload of four bytes or more is copied whole; shorter
 * ones are refused, and the message then holds just the four id bytes. Validity on receipt depends
 * on the body: data-store read requests accept any length, while write requests and responses need
 * DataLength to match the bytes after their 16-byte header.
 */
#include "ByteStrings.h"
#include "KelvaraMessages.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
using ReadMessage = CKelvaraVariableMessage<T6ReadDataStore>;
using WriteMessage = CKelvaraVariableMessage<T6WriteDataStore>;
using ResponseMessage = CKelvaraVariableMessage<T6DataStoreResponse>;

std::string WireOf(const IKelvaraMessage& Msg)
{
    return Hex(Msg.GetData(), Msg.GetSize());
}
} // namespace

TEST(VariableMessageTest, NewMessageIsItsIdAndGrowsAsFieldsAreWritten)
{
    ResponseMessage Msg;
    EXPECT_EQ("02 20 29 00", WireOf(Msg));
    EXPECT_FALSE(Msg.IsValid());

    // A write at offset 8 grows the buffer from 4 to 12 bytes, zero-filling offsets 4 to 7.
    Msg.WriteU32(8, 0x01020304);
    EXPECT_EQ(Hex(Bytes("02202900 00000000 04030201")), WireOf(Msg));
    // The write at offset 13 leaves byte 12 zero and stores EF BE at 13 and 14, giving a size of
    // 15.
    Msg.WriteU16(13, 0xBEEF);
    EXPECT_EQ(Hex(Bytes("02202900 00000000 04030201 00EFBE")), WireOf(Msg));
    Msg.WriteBytes(4, Bytes("AA BB").data(), 2);
    EXPECT_EQ(Hex(Bytes("02202900 AABB0000 04030201 00EFBE")), WireOf(Msg));
    // A zero-length write still extends the size to its offset, 40.
    Msg.WriteBytes(40, nullptr, 0);
    EXPECT_EQ(40u, Msg.GetSize());
    // SetSize cuts the buffer, dropping everything from offset 6 on.
    Msg.SetSize(6);
    EXPECT_EQ(Hex(Bytes("02202900 AABB")), WireOf(Msg));
}

TEST(VariableMessageTest, ReadsBeyondTheEndYieldZeroAndReportIt)
{
    const auto Payload = Bytes("08102900 44332211 AABB");
    ReadMessage Msg(Payload.data(), Payload.size());

    const struct
    {
        size_t Offset;
        bool bU16;
        uint16_t U16;
        bool bU32;
        uint32_t U32;
    } Rows[] = {
        {0, true, 0x1008, true, 0x00291008},
        {4, true, 0x3344, true, 0x11223344},
        {6, true, 0x1122, true, 0xBBAA1122},
        {7, true, 0xAA11, false, 0},
        {8, true, 0xBBAA, false, 0},
        {9, false, 0, false, 0},
        {10, false, 0, false, 0},
        {11, false, 0, false, 0},
        {SIZE_MAX - 1, false, 0, false, 0},
        {SIZE_MAX, false, 0, false, 0},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Offset);
        uint16_t U16 = 0x5555;
        uint32_t U32 = 0x55555555;
        // A read succeeds only when Offset plus the width fits inside the 10-byte payload: a U16
        // read at offset 8 and a U32 read at offset 6 are the last that fit. Offsets near SIZE_MAX
        // must fail instead of wrapping around. The seeded outputs show a failed read writes zero.
        EXPECT_EQ(Row.bU16, Msg.ReadU16(Row.Offset, U16));
        EXPECT_EQ(Row.U16, U16);
        EXPECT_EQ(Row.bU32, Msg.ReadU32(Row.Offset, U32));
        EXPECT_EQ(Row.U32, U32);
    }

    uint8_t Out[4] = {1, 2, 3, 4};
    EXPECT_TRUE(Msg.ReadBytes(6, Out, 4));
    EXPECT_EQ("22 11 AA BB", Hex(Out, 4));
    // A failed ReadBytes zeroes the whole output buffer, not just the part past the end.
    EXPECT_FALSE(Msg.ReadBytes(7, Out, 4));
    EXPECT_EQ("00 00 00 00", Hex(Out, 4));
    EXPECT_FALSE(Msg.ReadBytes(SIZE_MAX, Out, 2));
    // A zero-length read exactly at the end succeeds.
    EXPECT_TRUE(Msg.ReadBytes(10, Out, 0));
}

TEST(VariableMessageTest, PayloadIsAcceptedWholeFromFourBytes)
{
    // Each size from 0 to 3 is too short to hold the id, so the message stays invalid.
    for (size_t Size = 0; Size < 4; ++Size)
    {
        SCOPED_TRACE(Size);
        const auto Payload = Bytes("08102900");
        ReadMessage Msg(Payload.data(), Size);
        EXPECT_FALSE(Msg.IsValid());
        EXPECT_EQ("08 10 29 00", WireOf(Msg));
    }

    Datagram_t Datagram;
    // A payload of over 3000 bytes is still taken whole and valid.
    Datagram.Data = Bytes("08102900 0D000028") + std::vector<uint8_t>(3000, 0x5A);
    ReadMessage Big(Datagram);
    EXPECT_TRUE(Big.IsValid());
    EXPECT_EQ(Datagram.Data.size(), Big.GetSize());
    EXPECT_EQ(Hex(Datagram.Data), WireOf(Big));

    // The id 09102900 does not match the read request's 08102900, so the datagram is refused.
    Datagram.Data = Bytes("09102900 0D000028");
    EXPECT_FALSE(ReadMessage(Datagram).IsValid());
}

TEST(VariableMessageTest, ReadDataStoreFieldsTheRequestCannotHoldReadZero)
{
    const struct
    {
        const char* Payload;
        uint32_t ObjectId;
        uint32_t Index;
    } Rows[] = {
        {"08102900", 0, 0},
        {"08102900 0D00", 0, 0},
        {"08102900 0D000028", 0x2800000D, 0},
        {"08102900 0D000028 0300", 0x2800000D, 0},
        {"08102900 0D000028 03000000", 0x2800000D, 3},
        {"08102900 0D000028 03000000 FFFFFFFF 01", 0x2800000D, 3},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Payload);
        const auto Payload = Bytes(Row.Payload);
        ReadMessage Msg(Payload.data(), Payload.size());
        EXPECT_TRUE(Msg.IsValid());
        uint32_t ObjectId = 0xFFFF;
        uint32_t Index = 0xFFFF;
        // The return values are ignored here: any field the payload is too short to hold
        // completely reads as zero, even when some of its bytes are present.
        Msg.ReadU32(T6ReadDataStore::c_ObjectIdOffset, ObjectId);
        Msg.ReadU32(T6ReadDataStore::c_IndexOffset, Index);
        EXPECT_EQ(Row.ObjectId, ObjectId);
        EXPECT_EQ(Row.Index, Index);
    }
}

TEST(VariableMessageTest, DataLengthMustCountExactlyTheBytesAfterTheHeader)
{
    const struct
    {
        const char* AfterId; // ObjectId, Index, DataLength, ObjectData
        bool bValid;
    } Rows[] = {
        {"11000028 00000000 04000000 C0A80101", true},
        {"11000028 00000000 05000000 C0A80101", false},
        {"11000028 00000000 03000000 C0A80101", false},
        {"11000028 00000000 00000004 C0A80101", false},
        {"11000028 00000000 00000000", true},
        {"11000028 00000000 000000", false},
        {"11000028 00000000", false},
        {"11000028 00000000 FFFFFFFF", false},
        {"11000028 00000000 FCFFFFFF", false},
        {"", false},
    };
    for (const auto& Row : Rows)
    {
        // DataLength is read least significant byte first and must equal the number of bytes after
        // the 16-byte header. So 04000000 with four data bytes passes, while 00000004 (0x04000000)
        // fails. FFFFFFFF and FCFFFFFF must also fail, even though a 32-bit sum with the header
        // size could wrap around.
        SCOPED_TRACE(Row.AfterId);
        const auto Write = Bytes("09102900") + Bytes(Row.AfterId);
        EXPECT_EQ(Row.bValid, WriteMessage(Write.data(), Write.size()).IsValid());
        const auto Response = Bytes("02202900") + Bytes(Row.AfterId);
        // Responses follow the same rule as write requests for every row.
        EXPECT_EQ(Row.bValid, ResponseMessage(Response.data(), Response.size()).IsValid());
    }
}

TEST(VariableMessageTest, DataStoreResponseCarriesExactlyOneElement)
{
    ResponseMessage Msg;
    // Stray bytes at offsets 30 and 31 lie beyond where Fill will end the message.
    Msg.WriteBytes(30, Bytes("EE EE").data(), 2);
    const auto Mac = Bytes("00 12 34 56 78 AB");
    // Fill rewrites the header and sets the size to 16 plus the data length: 22 bytes here, so the
    // stray bytes are dropped.
    T6DataStoreResponse::Fill(Msg, 0x2800000D, 0, Mac.data(), static_cast<uint32_t>(Mac.size()));
    Msg.SetValid(true);
    EXPECT_TRUE(Msg.IsValid());
    EXPECT_EQ(Hex(Bytes("02202900 0D000028 00000000 06000000 0012345678AB")), WireOf(Msg));

    // Null data with length 0 leaves a 16-byte message with DataLength 0. It stays valid without
    // another SetValid call.
    T6DataStoreResponse::Fill(Msg, 1, 2, nullptr, 0);
    EXPECT_TRUE(Msg.IsValid());
    EXPECT_EQ(Hex(Bytes("02202900 01000000 02000000 00000000")), WireOf(Msg));
}
