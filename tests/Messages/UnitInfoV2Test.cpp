/*
 * Exercises UnitInfoV2, a variable-length announcement made of a 60-byte fixed part followed by
 * length-prefixed records. The TailLength field at offset 52 counts the bytes from offset 54 to
 * the end, and a message is valid only when the two agree. ScanRecords walks the records, and
 * FindAddressRecord picks out the address record. SetAddressRecord and RewriteAddressRecord
 * overwrite that record's address and port, or append a new record, and set TailLength to match.
 * Hostile and truncated payloads are scanned from exact-size heap copies so that out-of-bounds
 * reads show under a sanitizer.
 */
#include "ByteStrings.h"
#include "KelvaraMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using Message = CKelvaraVariableMessage<UnitInfoV2>;

constexpr uint32_t c_Wired = 0xC000020A; // 192.0.2.10

std::vector<uint8_t> Text(const std::string& Value, size_t FieldSize)
{
    std::vector<uint8_t> Field(Value.begin(), Value.end());
    Field.resize(FieldSize, 0);
    return Field;
}

// Shortens the payload to Size bytes to build truncated messages.
std::vector<uint8_t> Cut(std::vector<uint8_t> Data, size_t Size)
{
    Data.resize(Size);
    return Data;
}

// Returns the buffer bytes at the message's current size, so they can be concatenated and compared
// whole.
std::vector<uint8_t> WireOf(const IKelvaraMessage& Msg)
{
    return std::vector<uint8_t>(Msg.GetData(), Msg.GetData() + Msg.GetSize());
}

// The 60-byte fixed part of a radar's announcement; TailLength is set for
// TailBytes more bytes.
std::vector<uint8_t> RadarFixedPart(size_t TailBytes)
{
    // The 6 covers offsets 54 to 59 of the fixed part itself, so an empty tail gives TailLength 6.
    const uint16_t TailLength = static_cast<uint16_t>(6 + TailBytes);
    // TailLength is stored low byte first at offsets 52 and 53, between the 32-byte name and the
    // last six fixed bytes.
    return Bytes("02000000 11000000 04030201 00000000 0B6433C6") + Text("Radar", 32) +
           std::vector<uint8_t>{static_cast<uint8_t>(TailLength), static_cast<uint8_t>(TailLength >> 8)} +
           Bytes("0000 01000000");
}

// Scans a copy in a heap block of exactly the payload's size, so that the
// sanitizer build catches any read past its end.
UnitInfoRecordScan_t ScanExact(const std::vector<uint8_t>& Payload)
{
    std::unique_ptr<uint8_t[]> Exact(new uint8_t[Payload.size()]);
    std::copy(Payload.begin(), Payload.end(), Exact.get());
    return UnitInfoV2::ScanRecords(Exact.get(), Payload.size());
}

// Renders the noted records as space-separated offset:length:type, the same form as the Noted
// column of the scan table.
std::string Noted(const UnitInfoRecordScan_t& Scan)
{
    std::string Text;
    for (size_t i = 0; i < Scan.NotedCount; ++i)
    {
        const auto& Record = Scan.Noted[i];
        Text += (i ? " " : "") + std::to_string(Record.Offset) + ":" + std::to_string(Record.Length) + ":" +
                std::to_string(Record.Type);
    }
    return Text;
}
} // namespace

TEST(UnitInfoV2Test, ModuleAnnouncementIsByteExact)
{
    Message Msg;
    UnitInfoV2::Initialise(Msg, "Kelvara_T6");
    // Initialise leaves just the fixed part: 60 bytes, with TailLength 6.
    EXPECT_EQ(60u, Msg.GetSize());
    Msg.WriteU32(UnitInfoV2::c_ModelCodeOffset, 77);
    Msg.WriteU32(UnitInfoV2::c_NodeIdOffset, 0xCBC00000);
    Msg.WriteU32(UnitInfoV2::c_Word12Offset, 116);
    Msg.WriteU32(UnitInfoV2::c_UnitAddressOffset, c_Wired);
    Msg.WriteU32(UnitInfoV2::c_Word56Offset, 62);
    // Appends a 10-byte address record (length 8, type 2, address, port), so the size grows from
    // 60 to 70 and TailLength from 6 to 16.
    UnitInfoV2::SetAddressRecord(Msg, c_Wired, 5190);
    Msg.SetValid(true);

    EXPECT_TRUE(Msg.IsValid());
    EXPECT_EQ(70u, Msg.GetSize());
    EXPECT_EQ(Hex(Bytes("02000000 4D000000 0000C0CB 74000000 0A0200C0") + Text("Kelvara_T6", 32) +
                  Bytes("1000 0000 3E000000 0800 0200 0A0200C0 4614")),
              Hex(WireOf(Msg)));
    uint16_t TailLength = 0;
    EXPECT_TRUE(Msg.ReadU16(UnitInfoV2::c_TailLengthOffset, TailLength));
    EXPECT_EQ(16, TailLength);
}

TEST(UnitInfoV2Test, InitialiseStartsAfreshAndKeepsTheNameTerminated)
{
    Message Msg;
    // A 100-byte buffer of 0xEE shows that Initialise clears earlier bytes and cuts the size back
    // to 60.
    Msg.WriteBytes(0, std::vector<uint8_t>(100, 0xEE).data(), 100);
    // The 40-character name is cut to 31 characters so the 32-byte field keeps its terminator.
    UnitInfoV2::Initialise(Msg, std::string(40, 'N'));
    EXPECT_EQ(Hex(Bytes("02000000 00000000 00000000 00000000 00000000") + Text(std::string(31, 'N'), 32) +
                  Bytes("0600 0000 00000000")),
              Hex(WireOf(Msg)));
}

TEST(UnitInfoV2Test, AddressRecordIsOverwrittenWhenNotedElseAppended)
{
    const struct
    {
        const char* Name;
        const char* Records;
        const char* Expected;
    } Rows[] = {
        {"no records", "", "0800 0200 0A0200C0 4614"},
        {"address record", "0800 0200 01020304 0500", "0800 0200 0A0200C0 4614"},
        {"after a type-1 record", "0400 0100 AABB 0800 0200 01020304 0500", "0400 0100 AABB 0800 0200 0A0200C0 4614"},
        {"third of type 1 or 2", "0400 0100 AABB 0400 0100 CCDD 0800 0200 01020304 0500",
         "0400 0100 AABB 0400 0100 CCDD 0800 0200 01020304 0500 0800 0200 0A0200C0 4614"},
        {"other types skipped", "0400 0700 AABB 0800 0200 01020304 0500", "0400 0700 AABB 0800 0200 0A0200C0 4614"},
    };
    // An address record among the first two type-1 or type-2 records is overwritten in place. In
    // the "third of type 1 or 2" row the old record is not found, so a fresh one is appended after
    // it and left alongside.
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Name);
        const auto Records = Bytes(Row.Records);
        const auto Payload = RadarFixedPart(Records.size()) + Records;
        Message Msg(Payload.data(), Payload.size());
        ASSERT_TRUE(Msg.IsValid());
        UnitInfoV2::SetAddressRecord(Msg, c_Wired, 5190);
        const auto Expected = Bytes(Row.Expected);
        // The expected fixed part is rebuilt for the new tail size, so TailLength must have been
        // updated along with any appended bytes.
        EXPECT_EQ(Hex(RadarFixedPart(Expected.size()) + Expected), Hex(WireOf(Msg)));
        EXPECT_TRUE(Msg.IsValid());
    }
}

TEST(UnitInfoV2Test, TailLengthMustMatchTheSize)
{
    const struct
    {
        const char* Name;
        std::vector<uint8_t> Payload;
        bool bValid;
    } Rows[] = {
        {"53 bytes", Cut(RadarFixedPart(0), 53), false},
        {"54 bytes, TailLength 0", Bytes("02000000") + Zeros(48) + Bytes("0000"), true},
        {"60 bytes, TailLength 6", RadarFixedPart(0), true},
        {"70 bytes, TailLength 16", RadarFixedPart(10) + Zeros(10), true},
        {"70 bytes, TailLength 15", RadarFixedPart(9) + Zeros(10), false},
        {"70 bytes, TailLength 17", RadarFixedPart(11) + Zeros(10), false},
        {"TailLength big-endian", Bytes("02000000") + Zeros(48) + Bytes("0010") + Zeros(16), false},
        {"54 bytes, other id", Bytes("03000000") + Zeros(48) + Bytes("0000"), false},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Name);
        // Too short to hold TailLength (53 bytes), a TailLength off by one either way, 0010 read
        // low byte first as 4096, or a different id all make the message invalid.
        EXPECT_EQ(Row.bValid, Message(Row.Payload.data(), Row.Payload.size()).IsValid());
    }
}

TEST(UnitInfoV2Test, RecordScanStaysInsideHostileMessages)
{
    const struct
    {
        const char* Name;
        const char* Records; // after the 60-byte fixed part
        size_t RecordCount;
        const char* Noted; // offset:length:type
        int AddressOffset; // -1: none
    } Rows[] = {
        {"none", "", 0, "", -1},
        {"one byte left", "08", 0, "", -1},
        {"length without room", "0800", 0, "", -1},
        {"length 0 at the end", "0000", 1, "", -1},
        {"length 1 at the end", "0100 FF", 1, "", -1},
        {"length 0, then address", "0000 0800 0200 0A0200C0 4614", 2, "62:8:2", 62},
        {"length past the end", "FFFF 0200", 0, "", -1},
        {"address cut by a byte", "0800 0200 0A0200C0 46", 0, "", -1},
        {"address, then a stray byte", "0800 0200 0A0200C0 4614 00", 1, "60:8:2", 60},
        {"type 1 then address", "0400 0100 AABB 0800 0200 0A0200C0 4614", 2, "60:4:1 66:8:2", 66},
        {"address third of type 1 or 2", "0400 0100 AABB 0400 0100 CCDD 0800 0200 0A0200C0 4614", 3, "60:4:1 66:4:1",
         -1},
        {"other type skipped", "0400 0300 AABB 0800 0200 0A0200C0 4614", 2, "66:8:2", 66},
        {"type 2 of another length first", "0600 0200 0A0200C0 0800 0200 0B0200C0 4614", 2, "60:6:2 68:8:2", 68},
        {"type 2 of length 10", "0A00 0200 0A0200C0 4614 0000", 1, "60:10:2", -1},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Name);
        const auto Records = Bytes(Row.Records);
        const auto Payload = RadarFixedPart(Records.size()) + Records;
        // Each record is a 16-bit length L followed by L bytes, the first two of which hold the
        // type, so the next record starts at offset + 2 + L. For example, 0400 0100 AABB at 60
        // puts the next record at 66. A length that runs past the end, or a lone byte too short
        // for a length, ends the scan without counting that record.
        const auto Scan = ScanExact(Payload);
        EXPECT_EQ(Row.RecordCount, Scan.RecordCount);
        // Only records of type 1 or 2 are noted, and at most two of them. Records of length 0 or 1
        // are counted but carry no type.
        EXPECT_EQ(Row.Noted, Noted(Scan));

        size_t Offset = 0;
        // Only a noted type-2 record of length exactly 8 is taken. A third type-1 or type-2
        // record, or a type-2 record of length 6 or 10, is not found as the address.
        EXPECT_EQ(Row.AddressOffset >= 0, UnitInfoV2::FindAddressRecord(Payload.data(), Payload.size(), Offset));
        if (Row.AddressOffset >= 0)
        {
            EXPECT_EQ(static_cast<size_t>(Row.AddressOffset), Offset);
        }
    }
}

TEST(UnitInfoV2Test, PayloadShorterThanTheFixedPartHasNoRecords)
{
    const auto Full = RadarFixedPart(10) + Bytes("0800 0200 0A0200C0 4614");
    // The sizes straddle the end of TailLength at 54, the end of the fixed part at 60, and one
    // byte into the records at 61.
    for (size_t Size : {0, 1, 4, 53, 54, 58, 59, 60, 61})
    {
        SCOPED_TRACE(Size);
        const auto Scan = ScanExact(Cut(Full, Size));
        EXPECT_EQ(0u, Scan.RecordCount);
        EXPECT_EQ(0u, Scan.NotedCount);
    }
    // A null payload of size 0 yields no records.
    EXPECT_EQ(0u, UnitInfoV2::ScanRecords(nullptr, 0).RecordCount);
}

TEST(UnitInfoV2Test, RelayRewritesOnlyTheAddressRecordAndTailLength)
{
    const auto Records = Bytes("0400 0100 AABB 0800 0200 0B6433C6 7117 FFFF");
    auto Payload = RadarFixedPart(Records.size()) + Records;
    // A wrong TailLength is put right by the rewrite.
    Payload[52] = 0;
    // Records is 16 bytes, so TailLength should be 22 (0x16); clearing byte 52 makes it 0. The
    // rewrite restores 22, replaces the address, keeps port 6001 and keeps the trailing FFFF.
    EXPECT_TRUE(UnitInfoV2::RewriteAddressRecord(Payload, c_Wired, 6001));
    EXPECT_EQ(Hex(RadarFixedPart(Records.size()) + Bytes("0400 0100 AABB 0800 0200 0A0200C0 7117 FFFF")), Hex(Payload));
}

TEST(UnitInfoV2Test, RelayLeavesMessagesWithoutAddressRecordAlone)
{
    for (const char* Records :
         {"", "0400 0100 AABB 0400 0100 CCDD 0800 0200 0B6433C6 7117", "0800 0200 0B6433C6 71", "0000"})
    {
        SCOPED_TRACE(Records);
        const auto Tail = Bytes(Records);
        const auto Original = RadarFixedPart(Tail.size()) + Tail;
        auto Payload = Original;
        // When no address record is found, the call returns false and the payload is left
        // byte-for-byte as it was.
        EXPECT_FALSE(UnitInfoV2::RewriteAddressRecord(Payload, c_Wired, 6001));
        EXPECT_EQ(Hex(Original), Hex(Payload));
    }
    std::vector<uint8_t> Empty;
    // An empty payload is refused without any change.
    EXPECT_FALSE(UnitInfoV2::RewriteAddressRecord(Empty, c_Wired, 6001));
}

TEST(UnitInfoV2Test, AddressRecordBeforeTheFixedPartIsAContractBreach)
{
    Message Msg;
    // A default message is shorter than the 60-byte fixed part, so SetAddressRecord stops on an
    // assertion raised from the UnitInfoV2 source rather than writing a record.
    EXPECT_DEATH(UnitInfoV2::SetAddressRecord(Msg, c_Wired, 5190), "src/Common/Messages/UnitInfoV2:[0-9]+: Assertion");
}
