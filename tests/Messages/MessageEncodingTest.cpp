/*
 * Checks the byte layout of fixed-size message bodies wrapped in CKelvaraMsg. Setters on Body()
 * write into the message buffer, GetData and GetSize expose that buffer, and constructing from
 * received bytes decodes it. Numbers and addresses travel least significant byte first. Text
 * fields are fixed-width and kept zero-terminated when set. A received message keeps bytes that
 * have no named field, so rewriting a few fields changes only their own bytes.
 */
#include "ByteStrings.h"
#include "KelvaraMessages.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
// Hex of the whole buffer at its current size, so any unexpected trailing or missing byte fails
// the comparison.
std::string WireOf(const IKelvaraMessage& Msg)
{
    return Hex(Msg.GetData(), Msg.GetSize());
}

// Pads the text with zeros, or cuts it, to the exact width of a fixed text field as it appears on
// the wire.
std::vector<uint8_t> Text(const std::string& Value, size_t FieldSize)
{
    std::vector<uint8_t> Field(Value.begin(), Value.end());
    Field.resize(FieldSize, 0);
    return Field;
}

constexpr uint32_t c_Wired = 0xC000020A; // 192.0.2.10
} // namespace

TEST(MessageEncodingTest, ServiceInfoOfTheModule)
{
    CKelvaraMsg<ServiceInfo_t> Msg;
    ServiceInfo_t& Body = Msg.Body();
    Body.SetNodeId(0x12345678);
    Body.SetServiceType(41);
    Body.SetWord12(3);
    Body.SetWord14(100);
    Body.SetWord16(0x0806);
    Body.SetWord18(16);
    Body.SetDataAddress(0xE8000100);
    Body.SetDataPort(5190);
    Body.SetControlAddress(c_Wired);
    Body.SetControlPort(5190);
    // Fields left unset, such as the leading id word and the two bytes after each port, stay zero
    // in a fresh message.
    EXPECT_EQ(Hex(Bytes("00000000 78563412 29000000 0300 6400 0608 1000 000100E8 4614 0000 0A0200C0 4614 0000")),
              WireOf(Msg));
}

TEST(MessageEncodingTest, ServiceInfoOfARadarDecodesAndKeepsUnnamedBytesWhenRewritten)
{
    // The AAAA and BBBB after the ports have no setter; the rewrite below must carry them through
    // unchanged.
    const auto Received = Bytes("00000000 01020304 28000000 0100 0200 0300 0400 010101E8 7017 AAAA 0B6433C6 7117 BBBB");
    CKelvaraMsg<ServiceInfo_t> Msg(Received.data(), Received.size());
    ASSERT_TRUE(Msg.IsValid());
    EXPECT_EQ(0x04030201u, Msg.Body().GetNodeId());
    EXPECT_EQ(40u, Msg.Body().GetServiceType());
    EXPECT_EQ(0xE8010101u, Msg.Body().GetDataAddress()); // 232.1.1.1
    EXPECT_EQ(6000, Msg.Body().GetDataPort());
    EXPECT_EQ(0xC633640Bu, Msg.Body().GetControlAddress()); // 198.51.100.11
    EXPECT_EQ(6001, Msg.Body().GetControlPort());
    EXPECT_EQ(0x0004, Msg.Body().GetWord18());

    Msg.Body().SetDataAddress(0xE8000105);
    Msg.Body().SetDataPort(6100);
    Msg.Body().SetControlAddress(c_Wired);
    Msg.Body().SetControlPort(6001);
    // Only the rewritten bytes differ from the input: 0xE8000105 becomes 050100E8 and port 6100
    // (0x17D4) becomes D417. The AAAA and BBBB bytes are kept.
    EXPECT_EQ(Hex(Bytes("00000000 01020304 28000000 0100 0200 0300 0400 050100E8 D417 AAAA 0A0200C0 7117 BBBB")),
              WireOf(Msg));
}

TEST(MessageEncodingTest, UnitInfoOfTheModule)
{
    CKelvaraMsg<UnitInfo_t> Msg;
    Msg.Body().SetModelCode(77);
    Msg.Body().SetNodeId(0xCBC00000);
    Msg.Body().SetWord12(116);
    Msg.Body().SetUnitAddress(c_Wired);
    Msg.Body().SetUnitName("Kelvara_T6");
    Msg.Body().SetWord52(2);
    Msg.Body().SetWord54(0);
    // The name field starts after five 4-byte words, at offset 20, and is 32 bytes wide, so Word52
    // and Word54 follow at offsets 52 and 54.
    EXPECT_EQ(Hex(Bytes("01000000 4D000000 0000C0CB 74000000 0A0200C0") + Text("Kelvara_T6", 32) + Bytes("0200 0000")),
              WireOf(Msg));
    EXPECT_EQ("Kelvara_T6", Msg.Body().GetUnitName());
}

TEST(MessageEncodingTest, TextFieldsStayTerminatedAndAreNeverReadBeyondTheirField)
{
    CKelvaraMsg<UnitInfo_t> Unit;
    // A 40-character name is cut to 31 characters so the field's last byte, offset 51, stays zero
    // as a terminator.
    Unit.Body().SetUnitName(std::string(40, 'N'));
    EXPECT_EQ(std::string(31, 'N'), Unit.Body().GetUnitName());
    EXPECT_EQ(0, Unit.GetData()[51]);
    // Setting a shorter name clears the rest of the field: the 30 bytes after "ab" (offsets 22 to
    // 51) are zero, not leftover 'N's.
    Unit.Body().SetUnitName("ab");
    EXPECT_EQ("ab", Unit.Body().GetUnitName());
    EXPECT_EQ(Hex(Zeros(30)), Hex(Unit.GetData() + 22, 30));

    CKelvaraMsg<SystemUpdateCmd_t> Cmd;
    // The URL field starts after a 12-byte header and is 256 bytes wide. A 300-character URL keeps
    // 255 characters, and offset 12 + 255 = 267 stays zero.
    Cmd.Body().SetUrl(std::string(300, 'u'));
    EXPECT_EQ(std::string(255, 'u'), Cmd.Body().GetUrl());
    EXPECT_EQ(0, Cmd.GetData()[267]);

    // The URL field ends the message: an unterminated one must stop at its
    // 256th byte.
    const auto Unterminated = Bytes("03000000 78563412 00100000") + std::vector<uint8_t>(256, 'h');
    CKelvaraMsg<SystemUpdateCmd_t> Received(Unterminated.data(), Unterminated.size());
    ASSERT_TRUE(Received.IsValid());
    // Reading stops at the buffer end, so GetUrl can return 256 characters, one more than SetUrl
    // ever stores.
    EXPECT_EQ(std::string(256, 'h'), Received.Body().GetUrl());

    const auto Terminated = Bytes("03000000 78563412 00100000") + Text("http://192.0.2.1/Update.vpkg", 256);
    CKelvaraMsg<SystemUpdateCmd_t> Good(Terminated.data(), Terminated.size());
    EXPECT_EQ(0x12345678u, Good.Body().GetNodeId());
    // The package size is read least significant byte first: 00100000 gives 0x1000, which is 4096.
    EXPECT_EQ(4096u, Good.Body().GetPackageSize());
    EXPECT_EQ("http://192.0.2.1/Update.vpkg", Good.Body().GetUrl());

    CKelvaraMsg<Heartbeat_t> Beat;
    Beat.Body().SetName("Radar");
    // The heartbeat name field is 8 bytes after the id. "Radar" is zero-padded to fill it, and a
    // 9-character name keeps only 7 characters so the terminator fits.
    EXPECT_EQ(Hex(Bytes("00002800 5261646172000000")), WireOf(Beat));
    Beat.Body().SetName("RadarUnit");
    EXPECT_EQ("RadarUn", Beat.Body().GetName());
}

TEST(MessageEncodingTest, UpdateStatusProgressFollowsTheStage)
{
    const struct
    {
        uint32_t Status;
        const char* Wire;
    } Rows[] = {
        {0, "04000000 01000000 00000000 00000000"}, {1, "04000000 01000000 01000000 0A000000"},
        {2, "04000000 01000000 02000000 2C010000"}, {3, "04000000 01000000 03000000 5E010000"},
        {4, "04000000 01000000 04000000 E8030000"}, {5, "04000000 01000000 05000000 E8030000"},
        {6, "04000000 01000000 06000000 00000000"},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Status);
        // A fresh message per row, so nothing from the previous row can carry over. SetStatus also
        // fills the word after the status; the rows show it depends on the stage alone: zero at
        // stages 0 and 6, and the same value at 4 and 5.
        CKelvaraMsg<SystemUpdateStatus_t> Msg;
        Msg.Body().SetNodeId(1);
        Msg.Body().SetStatus(Row.Status);
        EXPECT_EQ(Hex(Bytes(Row.Wire)), WireOf(Msg));
        EXPECT_EQ(Row.Status, Msg.Body().GetStatus());
    }
}

TEST(MessageEncodingTest, SignalStrengthIsSignedTwosComplement)
{
    const struct
    {
        int32_t Signal;
        const char* Wire;
    } Rows[] = {
        {-67, "BD FF FF FF"},       {-1, "FF FF FF FF"},        {0, "00 00 00 00"},
        {INT32_MAX, "FF FF FF 7F"}, {INT32_MIN, "00 00 00 80"},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Wire);
        CKelvaraMsg<WifiSignalStrength_t> Msg;
        Msg.Body().SetFilled(1);
        Msg.Body().SetSignal(Row.Signal);
        // Filled is 1 in the encoded message but 0 in the received bytes below, so each check
        // shows the field comes from its own bytes.
        EXPECT_EQ(Hex(Bytes("06002800 01000000") + Bytes(Row.Wire)), WireOf(Msg));

        const auto Received = Bytes("06002800 00000000") + Bytes(Row.Wire);
        CKelvaraMsg<WifiSignalStrength_t> Decoded(Received.data(), Received.size());
        // The signal is read as two's complement: BD FF FF FF is 0xFFFFFFBD, which is -67.
        EXPECT_EQ(Row.Signal, Decoded.Body().GetSignal());
        EXPECT_EQ(0u, Decoded.Body().GetFilled());
    }
}

TEST(MessageEncodingTest, StatusOfTheModule)
{
    CKelvaraMsg<T6StatusMessage> Msg;
    Msg.Body().SetWord4(1);
    Msg.Body().SetWord8(16);
    Msg.Body().SetWord12(62);
    // c_NoReading encodes as all ones, FFFFFFFF.
    Msg.Body().SetSensorReading(T6StatusMessage::c_NoReading);
    Msg.Body().SetSinceHeardMs(1234567);
    // 1234567 is 0x0012D687, which travels as 87 D6 12 00.
    EXPECT_EQ(Hex(Bytes("00002900 01000000 10000000 3E000000 FFFFFFFF 87D61200")), WireOf(Msg));
}

TEST(MessageEncodingTest, SerialNumberAndMacTravelInTheirOwnOrder)
{
    CKelvaraMsg<T6SerialNumberResponse> Serial;
    Serial.Body().SetSerialType(2);
    // The serial number is copied in the given order, not byte-swapped like the numeric fields.
    Serial.Body().SetSerialNumber({'0', '3', '2', '4', '0', '0', '0', '7'});
    EXPECT_EQ(Hex(Bytes("00202900 02000000 3033323430303037")), WireOf(Serial));

    const auto Request = Bytes("01102900 04000000 3132333435363738");
    CKelvaraMsg<T6SetSerialNumber> Set(Request.data(), Request.size());
    EXPECT_EQ(4u, Set.Body().GetSerialType());
    const T6SetSerialNumber::SerialNumber_t Expected = {'1', '2', '3', '4', '5', '6', '7', '8'};
    EXPECT_EQ(Expected, Set.Body().GetSerialNumber());

    CKelvaraMsg<T6MACAddressResponse> Mac;
    Mac.Body().SetMacType(1);
    Mac.Body().SetMacAddress({0x00, 0x12, 0x34, 0x56, 0x78, 0xAB});
    // The six MAC bytes keep their order and are followed by two zero bytes.
    EXPECT_EQ(Hex(Bytes("01202900 01000000 0012345678AB 0000")), WireOf(Mac));

    CKelvaraMsg<T6ModeReply_t> Mode;
    Mode.Body().SetMode(1);
    EXPECT_EQ(Hex(Bytes("03202900 01000000")), WireOf(Mode));

    const auto ModeSet = Bytes("0C102900 01000000");
    // Decoding a ModeSet reads Mode from the four bytes after the id, least significant byte
    // first.
    EXPECT_EQ(1u, CKelvaraMsg<T6ModeSet_t>(ModeSet.data(), ModeSet.size()).Body().GetMode());
}
