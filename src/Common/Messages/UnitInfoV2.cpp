/*
 * Builds, checks and edits UnitInfoV2 messages, which are a fixed part followed by length-prefixed
 * records. Initialise writes the fixed part, and SetAddressRecord then overwrites or appends the
 * address record. Each of these writes refreshes TailLength, so the size rule in HasValidFields
 * keeps holding. ScanRecords walks the records without reading outside the given bytes.
 * FindAddressRecord builds on that scan, and RewriteAddressRecord uses it to edit a received
 * payload directly, without the message class.
 */
#include "UnitInfoV2.h"

#include "ByteOrder.h"
#include "VexAssert.h"

#include <cstring>

namespace
{
const char* const c_Source = "src/Common/Messages/UnitInfoV2";

constexpr size_t c_RecordHeaderSize = 2;
constexpr size_t c_MaxTailLength = 0xFFFF;

void WriteAddressRecordAt(uint8_t* pRecord, uint32_t Address, uint16_t Port)
{
    LittleEndian::Write16(pRecord, UnitInfoV2::c_AddressRecordLength);
    LittleEndian::Write16(pRecord + 2, UnitInfoV2::c_RecordType_Address);
    LittleEndian::Write32(pRecord + 4, Address);
    LittleEndian::Write16(pRecord + 8, Port);
}
} // namespace

bool UnitInfoV2::HasValidFields(const uint8_t* pData, size_t Size)
{
    if (pData == nullptr || Size < c_TailBase)
        return false;
    // For example, a 70-byte message (the 60-byte fixed part plus one 10-byte address record)
    // needs a TailLength of 16.
    return LittleEndian::Read16(pData + c_TailLengthOffset) + c_TailBase == Size;
}

void UnitInfoV2::Initialise(Message_t& Msg, const std::string& UnitName)
{
    // Shrinking to the id drops any earlier content, records included. The writes that follow
    // extend the message to the 60-byte fixed part.
    Msg.SetSize(c_MessageIdSize);
    Msg.WriteU32(0, c_MessageId);
    Msg.WriteU32(c_ModelCodeOffset, 0);
    Msg.WriteU32(c_NodeIdOffset, 0);
    Msg.WriteU32(c_Word12Offset, 0);
    Msg.WriteU32(c_UnitAddressOffset, 0);

    // Keep the last byte zero: receivers take the name as terminated text.
    uint8_t Name[c_UnitNameSize] = {};
    std::memcpy(Name, UnitName.data(), UnitName.size() < c_UnitNameSize ? UnitName.size() : c_UnitNameSize - 1);
    Msg.WriteBytes(c_UnitNameOffset, Name, sizeof Name);

    Msg.WriteU16(c_Word54Offset, 0);
    Msg.WriteU32(c_Word56Offset, 0);
    // This is written last, once the size is 60, so TailLength comes out as 6.
    Msg.WriteU16(c_TailLengthOffset, static_cast<uint16_t>(Msg.GetSize() - c_TailBase));
}

void UnitInfoV2::SetAddressRecord(Message_t& Msg, uint32_t Address, uint16_t Port)
{
    VEX_ASSERT(Msg.GetSize() >= c_RecordsOffset, c_Source);

    size_t Offset = 0;
    // With no address record, the new one is placed at the end, which grows the message by 10
    // bytes.
    if (!FindAddressRecord(Msg.GetData(), Msg.GetSize(), Offset))
        Offset = Msg.GetSize();

    uint8_t Record[c_RecordHeaderSize + c_AddressRecordLength];
    WriteAddressRecordAt(Record, Address, Port);
    Msg.WriteBytes(Offset, Record, sizeof Record);

    // The size is checked before narrowing it to 16 bits, because a larger tail would wrap
    // TailLength.
    VEX_ASSERT(Msg.GetSize() - c_TailBase <= c_MaxTailLength, c_Source);
    Msg.WriteU16(c_TailLengthOffset, static_cast<uint16_t>(Msg.GetSize() - c_TailBase));
}

UnitInfoRecordScan_t UnitInfoV2::ScanRecords(const uint8_t* pData, size_t Size)
{
    UnitInfoRecordScan_t Scan;
    if (pData == nullptr)
        return Scan;

    size_t Offset = c_RecordsOffset;
    // A message shorter than the fixed part gives an empty scan. The second test leaves room for a
    // record header.
    while (Offset < Size && Size - Offset >= c_RecordHeaderSize)
    {
        const uint16_t Length = LittleEndian::Read16(pData + Offset);
        // The length is compared with the room left after the header, so the step below never
        // moves Offset past Size.
        if (Length > Size - Offset - c_RecordHeaderSize)
            break;
        ++Scan.RecordCount;
        // A length under 2 leaves no room for the type inside the record;
        // reading one there would take the next record's bytes, or bytes
        // past the end of the message.
        if (Length >= 2 && Scan.NotedCount < UnitInfoRecordScan_t::c_MaxNoted)
        {
            const uint16_t Type = LittleEndian::Read16(pData + Offset + c_RecordHeaderSize);
            if (Type == 1 || Type == 2)
                Scan.Noted[Scan.NotedCount++] = UnitInfoRecord_t{Offset, Length, Type};
        }
        // For example, a record at 60 with RecordLength 8 puts the next header at 70.
        Offset += c_RecordHeaderSize + Length;
    }
    return Scan;
}

bool UnitInfoV2::FindAddressRecord(const uint8_t* pData, size_t Size, size_t& Offset)
{
    const UnitInfoRecordScan_t Scan = ScanRecords(pData, Size);
    for (size_t i = 0; i < Scan.NotedCount; ++i)
    {
        // A type 2 record of any other length is not taken as the address record.
        if (Scan.Noted[i].Type == c_RecordType_Address && Scan.Noted[i].Length == c_AddressRecordLength)
        {
            Offset = Scan.Noted[i].Offset;
            return true;
        }
    }
    return false;
}

bool UnitInfoV2::RewriteAddressRecord(std::vector<uint8_t>& Payload, uint32_t Address, uint16_t Port)
{
    size_t Offset = 0;
    if (!FindAddressRecord(Payload.data(), Payload.size(), Offset))
        return false;
    // This is checked before any write, so a payload that is too long is left exactly as received.
    if (Payload.size() - c_TailBase > c_MaxTailLength)
        return false;
    WriteAddressRecordAt(Payload.data() + Offset, Address, Port);
    LittleEndian::Write16(Payload.data() + c_TailLengthOffset, static_cast<uint16_t>(Payload.size() - c_TailBase));
    return true;
}
