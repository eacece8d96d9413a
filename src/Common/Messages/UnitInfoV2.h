#ifndef COMMON_MESSAGES_UNITINFOV2_H
#define COMMON_MESSAGES_UNITINFOV2_H

#include "CKelvaraVariableMessage.h"
#include "KelvaraMessageIds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One record of a UnitInfoV2 as the record scan found it.
struct UnitInfoRecord_t
{
    size_t Offset = 0;   // of its RecordLength field in the message
    uint16_t Length = 0; // RecordLength: the bytes after that field
    uint16_t Type = 0;
};

// What a record scan found: every record that fits is counted; the first
// c_MaxNoted of type 1 or 2 are noted in message order.
struct UnitInfoRecordScan_t
{
    static constexpr size_t c_MaxNoted = 2;

    size_t RecordCount = 0;
    size_t NotedCount = 0;
    UnitInfoRecord_t Noted[c_MaxNoted];
};

// The extensible identity announcement: a 60-byte fixed part, then records of
// u16 RecordLength, u16 RecordType and RecordLength - 2 bytes of content, to
// the end of the message. TailLength holds the message size minus 54. The
// words at 12 (116 from the module), 54 (0) and 56 (62) are not interpreted.
// Type 2 with RecordLength 8 is the address record: u32 Address, u16 Port.
struct UnitInfoV2
{
    static constexpr uint32_t c_MessageId = c_MsgId_UnitInfoV2;

    static constexpr size_t c_ModelCodeOffset = 4;
    static constexpr size_t c_NodeIdOffset = 8;
    static constexpr size_t c_Word12Offset = 12;
    static constexpr size_t c_UnitAddressOffset = 16;
    static constexpr size_t c_UnitNameOffset = 20;
    static constexpr size_t c_UnitNameSize = 32;
    static constexpr size_t c_TailLengthOffset = 52;
    static constexpr size_t c_Word54Offset = 54;
    static constexpr size_t c_Word56Offset = 56;
    static constexpr size_t c_RecordsOffset = 60;
    // TailLength counts the bytes beyond this many.
    static constexpr size_t c_TailBase = 54;

    static constexpr uint16_t c_RecordType_Address = 2;
    static constexpr uint16_t c_AddressRecordLength = 8;

    using Message_t = CKelvaraVariableMessage<UnitInfoV2>;

    // At least 54 bytes, and TailLength + 54 equals the size.
    static bool HasValidFields(const uint8_t* pData, size_t Size);

    // Makes Msg the 60-byte fixed part: id 2, UnitName (at most 31
    // characters, zero-filled), every other field 0, TailLength 6. Any
    // earlier content, records included, is dropped.
    static void Initialise(Message_t& Msg, const std::string& UnitName);

    // Overwrites the address record in place if the scan notes one, else
    // appends one; then sets TailLength. Msg must hold the fixed part and
    // stay within what TailLength can count.
    static void SetAddressRecord(Message_t& Msg, uint32_t Address, uint16_t Port);

    // Walks the records of the Size bytes at pData. Never reads outside
    // them, whatever they hold: a record that does not fit ends the walk; a
    // record too short to hold its type (RecordLength 0 or 1) is counted and
    // stepped over but not noted.
    static UnitInfoRecordScan_t ScanRecords(const uint8_t* pData, size_t Size);

    // The offset of the first noted record of type 2 with RecordLength 8;
    // false when the scan notes none.
    static bool FindAddressRecord(const uint8_t* pData, size_t Size, size_t& Offset);

    // For a relay that rewrites a received payload in place: if it has an
    // address record, rewrites it with Address and Port and sets TailLength
    // to the size minus 54. Returns false, the payload untouched, otherwise
    // (also for a payload too long for TailLength to count).
    static bool RewriteAddressRecord(std::vector<uint8_t>& Payload, uint32_t Address, uint16_t Port);
};

#endif
