#include "ByteStrings.h"
#include "KelvaraMessages.h"

#include <gtest/gtest.h>

namespace
{
template <typename T>
bool IsValidAs(const std::vector<uint8_t>& Payload)
{
    return CKelvaraMsg<T>(Payload.data(), Payload.size()).IsValid();
}

// The type field travels at offset 4; the rows give its four wire bytes, so
// a field read in the wrong byte order shows up as a wrong verdict.
struct TypeFieldRow_t
{
    const char* Wire;
    bool bSerialTypeValid;
    bool bMacTypeValid;
};

const TypeFieldRow_t c_TypeFieldRows[] = {
    {"00 00 00 00", true, true},   {"01 00 00 00", true, true},   {"02 00 00 00", true, true},
    {"03 00 00 00", false, false}, {"04 00 00 00", true, false},  {"05 00 00 00", false, false},
    {"00 00 00 02", false, false}, {"00 00 00 04", false, false}, {"02 00 00 01", false, false},
    {"FF FF FF FF", false, false}, {"01 01 00 00", false, false},
};
} // namespace

TEST(FieldRuleTest, SerialTypeIsZeroOneTwoOrFour)
{
    for (const auto& Row : c_TypeFieldRows)
    {
        SCOPED_TRACE(Row.Wire);
        const auto Field = Bytes(Row.Wire);
        EXPECT_EQ(Row.bSerialTypeValid, IsValidAs<T6SetSerialNumber>(Bytes("01102900") + Field + Zeros(8)));
        EXPECT_EQ(Row.bSerialTypeValid, IsValidAs<T6SerialNumberResponse>(Bytes("00202900") + Field + Zeros(8)));
        EXPECT_EQ(Row.bSerialTypeValid, IsValidAs<T6SerialNumberRequest>(Bytes("02102900") + Field));
    }
}

TEST(FieldRuleTest, MacTypeIsZeroOneOrTwo)
{
    for (const auto& Row : c_TypeFieldRows)
    {
        SCOPED_TRACE(Row.Wire);
        const auto Field = Bytes(Row.Wire);
        EXPECT_EQ(Row.bMacTypeValid, IsValidAs<T6MACAddressRequest>(Bytes("03102900") + Field));
        EXPECT_EQ(Row.bMacTypeValid, IsValidAs<T6MACAddressResponse>(Bytes("01202900") + Field + Zeros(8)));
    }
}

TEST(FieldRuleTest, IdOnlySerialNumberRequestAsksForTypeZero)
{
    CKelvaraMsg<T6SerialNumberRequest> Msg(Bytes("02102900").data(), 4);
    EXPECT_TRUE(Msg.IsValid());
    EXPECT_EQ(0u, Msg.Body().GetSerialType());

    EXPECT_FALSE(IsValidAs<T6SerialNumberRequest>(Bytes("02102900 01000000 00")));
}

TEST(FieldRuleTest, HeartbeatNamesExactlyRadar)
{
    struct Row_t
    {
        const char* Name; // the 8 bytes at offset 4
        bool bValid;
    } const Rows[] = {
        {"52 61 64 61 72 00 00 00", true},  // "Radar"
        {"52 61 64 61 72 00 58 59", true},  // bytes after the terminator do not count
        {"52 61 64 61 72 73 00 00", false}, // "Radars"
        {"52 61 64 61 72 58 59 5A", false}, // unterminated
        {"52 61 64 61 00 00 00 00", false}, // "Rada"
        {"72 61 64 61 72 00 00 00", false}, // "radar"
        {"00 00 00 00 00 00 00 00", false},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(Row.bValid, IsValidAs<Heartbeat_t>(Bytes("00002800") + Bytes(Row.Name)));
    }
    // A heartbeat cut short inside the name leaves zeros: "Radar" survives.
    EXPECT_TRUE(IsValidAs<Heartbeat_t>(Bytes("00002800 5261646172")));
    EXPECT_FALSE(IsValidAs<Heartbeat_t>(Bytes("00002800 52616461")));
}
