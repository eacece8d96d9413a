/*
 * Table-driven tests for the fixed-size message types. Each row pairs a type's expected id, size
 * and valid wire form with two closures, one that builds a new message and one that parses a
 * payload from a Datagram_t. Every test runs the same check over all rows. Together they cover id
 * and size, new messages as id then zeros, exact and shorter payloads accepted, payloads without a
 * whole id or with an extra byte refused, and a changed id byte rejected.
 */
#include "ByteStrings.h"
#include "KelvaraMessages.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Truncates or zero-pads Value to exactly FieldSize bytes.
std::vector<uint8_t> Text(const std::string& Value, size_t FieldSize)
{
    std::vector<uint8_t> Field(Value.begin(), Value.end());
    Field.resize(FieldSize, 0);
    return Field;
}

// Size must not exceed Data.size().
std::vector<uint8_t> Prefix(const std::vector<uint8_t>& Data, size_t Size)
{
    return std::vector<uint8_t>(Data.begin(), Data.begin() + Size);
}

// One fixed-size type, erased so that a table can hold them all.
struct FixedType_t
{
    const char* Name;
    uint32_t Id;
    size_t Size;
    // A complete, valid wire form.
    std::vector<uint8_t> Good;
    // Whether the id alone, every field 0, satisfies the type's field rules.
    bool bIdOnlyValid;
    // TypeId and TypeSize come from the message type itself, so the first test can compare them
    // with the hand-written Id and Size.
    uint32_t TypeId;
    size_t TypeSize;
    // Both closures return the wire bytes and report IsValid through the reference, which keeps T
    // out of the row's type.
    std::function<std::vector<uint8_t>(bool bSetValid, bool& bIsValid)> MakeNew;
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&, bool& bIsValid)> Accept;
};

std::vector<uint8_t> WireOf(const IKelvaraMessage& Msg)
{
    return std::vector<uint8_t>(Msg.GetData(), Msg.GetData() + Msg.GetSize());
}

template <typename T>
FixedType_t Row(const char* Name, uint32_t Id, size_t Size, std::vector<uint8_t> Good, bool bIdOnlyValid)
{
    FixedType_t Row{Name, Id, Size, std::move(Good), bIdOnlyValid, T::c_MessageId, CKelvaraMsg<T>().GetSize(), {}, {}};
    Row.MakeNew = [](bool bSetValid, bool& bIsValid)
    {
        CKelvaraMsg<T> Msg;
        Msg.SetValid(bSetValid);
        bIsValid = Msg.IsValid();
        return WireOf(Msg);
    };
    // Parses through the Datagram_t constructor, which is how received data reaches a message.
    Row.Accept = [](const std::vector<uint8_t>& Payload, bool& bIsValid)
    {
        Datagram_t Datagram;
        Datagram.Data = Payload;
        CKelvaraMsg<T> Msg(Datagram);
        bIsValid = Msg.IsValid();
        return WireOf(Msg);
    };
    return Row;
}

const std::vector<FixedType_t>& Types()
{
    // Built once, on the first call, and shared by every test.
    static const std::vector<FixedType_t> Table = {
        Row<ServiceInfo_t>(
            "ServiceInfo_t", 0x0, 36,
            Bytes("00000000 78563412 28000000 0300 6400 0608 1000 000101E8 4614 0000 0A0200C0 4614 0000"), true),
        Row<UnitInfo_t>(
            "UnitInfo_t", 0x1, 56,
            Bytes("01000000 4D000000 78563412 74000000 0A0200C0") + Text("Kelvara_T6", 32) + Bytes("0200 0000"), true),
        Row<SystemUpdateCmd_t>("SystemUpdateCmd_t", 0x3, 268,
                               Bytes("03000000 78563412 00100000") + Text("http://192.0.2.1/u.vpkg", 256), true),
        Row<SystemUpdateStatus_t>("SystemUpdateStatus_t", 0x4, 16, Bytes("04000000 78563412 02000000 2C010000"), true),
        Row<Heartbeat_t>("Heartbeat_t", 0x280000, 12, Bytes("00002800 5261646172000000"), false),
        Row<WifiSignalStrength_t>("WifiSignalStrength_t", 0x280006, 12, Bytes("06002800 01000000 BDFFFFFF"), true),
        Row<T6StatusMessage>("T6StatusMessage", 0x290000, 24,
                             Bytes("00002900 01000000 10000000 3E000000 39050000 E8030000"), true),
        Row<T6KelvaraHeard>("T6KelvaraHeard", 0x291000, 4, Bytes("00102900"), true),
        Row<T6SetSerialNumber>("T6SetSerialNumber", 0x291001, 16, Bytes("01102900 02000000 3132333435363738"), true),
        Row<T6SerialNumberRequest>("T6SerialNumberRequest", 0x291002, 8, Bytes("02102900 04000000"), true),
        Row<T6MACAddressRequest>("T6MACAddressRequest", 0x291003, 8, Bytes("03102900 02000000"), true),
        Row<T6ModeSet_t>("T6ModeSet_t", 0x29100C, 8, Bytes("0C102900 01000000"), true),
        Row<T6SerialNumberResponse>("T6SerialNumberResponse", 0x292000, 16, Bytes("00202900 01000000 3132333435363738"),
                                    true),
        Row<T6MACAddressResponse>("T6MACAddressResponse", 0x292001, 16, Bytes("01202900 01000000 0012345678AB 0000"),
                                  true),
        Row<T6ModeReply_t>("T6ModeReply_t", 0x292003, 8, Bytes("03202900 01000000"), true),
    };
    return Table;
}
} // namespace

TEST(FixedMessageTest, EveryTypeHasItsIdAndSize)
{
    for (const auto& Type : Types())
    {
        SCOPED_TRACE(Type.Name);
        EXPECT_EQ(Type.Id, Type.TypeId);
        EXPECT_EQ(Type.Size, Type.TypeSize);
        EXPECT_EQ(Type.Size, Type.Good.size());
    }
}

TEST(FixedMessageTest, NewMessageIsIdThenZerosAndValidOnlyOnceMarked)
{
    for (const auto& Type : Types())
    {
        SCOPED_TRACE(Type.Name);
        bool bIsValid = true;
        // The first four bytes of Good are the id, and the rest must be zeros. An unmarked message
        // must never be valid.
        EXPECT_EQ(Hex(Prefix(Type.Good, 4) + Zeros(Type.Size - 4)), Hex(Type.MakeNew(false, bIsValid)));
        EXPECT_FALSE(bIsValid);
        // Once marked, validity depends only on whether all-zero fields pass the type's rules.
        Type.MakeNew(true, bIsValid);
        EXPECT_EQ(Type.bIdOnlyValid, bIsValid);
    }
}

TEST(FixedMessageTest, ExactPayloadIsAcceptedWhole)
{
    for (const auto& Type : Types())
    {
        SCOPED_TRACE(Type.Name);
        bool bIsValid = false;
        EXPECT_EQ(Hex(Type.Good), Hex(Type.Accept(Type.Good, bIsValid)));
        EXPECT_TRUE(bIsValid);
    }
}

TEST(FixedMessageTest, ShorterPayloadIsAcceptedWithZeroTail)
{
    for (const auto& Type : Types())
    {
        // For a 4-byte type such as T6KelvaraHeard the list is {4, 3}, and the 3 is skipped by the
        // check below.
        for (size_t Size : {size_t{4}, Type.Size - 1})
        {
            if (Size < 4)
                continue;
            SCOPED_TRACE(std::string(Type.Name) + " of " + std::to_string(Size) + " bytes");
            bool bIsValid = false;
            const auto Wire = Type.Accept(Prefix(Type.Good, Size), bIsValid);
            EXPECT_EQ(Hex(Prefix(Type.Good, Size) + Zeros(Type.Size - Size)), Hex(Wire));
            // At 4 bytes every field is zero, so validity follows bIdOnlyValid. One byte short,
            // only the last byte is zeroed, and the message is expected to stay valid.
            EXPECT_EQ(Size == 4 ? Type.bIdOnlyValid : true, bIsValid);
        }
    }
}

// Without the guard, 00 00 00 laid over the initial body of ServiceInfo_t
// (id 0), or 01 over UnitInfo_t's, would look like a whole message.
TEST(FixedMessageTest, PayloadWithoutIdIsNeverAccepted)
{
    for (const auto& Type : Types())
    {
        for (size_t Size = 0; Size < 4; ++Size)
        {
            SCOPED_TRACE(std::string(Type.Name) + " of " + std::to_string(Size) + " bytes");
            bool bIsValid = true;
            Type.Accept(Prefix(Type.Good, Size), bIsValid);
            EXPECT_FALSE(bIsValid);
            Type.Accept(Zeros(Size), bIsValid);
            EXPECT_FALSE(bIsValid);
        }
    }
}

TEST(FixedMessageTest, LongerPayloadIsRefusedAndLeavesInitialBody)
{
    for (const auto& Type : Types())
    {
        SCOPED_TRACE(Type.Name);
        bool bIsValid = true;
        // One byte too many must be refused, and the message must keep its initial id-and-zeros
        // body rather than any of the payload.
        const auto Wire = Type.Accept(Type.Good + Bytes("00"), bIsValid);
        EXPECT_FALSE(bIsValid);
        EXPECT_EQ(Hex(Prefix(Type.Good, 4) + Zeros(Type.Size - 4)), Hex(Wire));
    }
}

TEST(FixedMessageTest, OtherIdIsNotValid)
{
    for (const auto& Type : Types())
    {
        for (size_t Byte : {0, 3})
        {
            SCOPED_TRACE(std::string(Type.Name) + " id byte " + std::to_string(Byte));
            auto Payload = Type.Good;
            // Flipping bit 0 of the first or the last id byte changes the id, so the payload must
            // no longer match the type.
            Payload[Byte] ^= 0x01;
            bool bIsValid = true;
            Type.Accept(Payload, bIsValid);
            EXPECT_FALSE(bIsValid);
        }
    }
}
