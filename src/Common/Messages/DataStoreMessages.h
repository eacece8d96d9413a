#ifndef COMMON_MESSAGES_DATASTOREMESSAGES_H
#define COMMON_MESSAGES_DATASTOREMESSAGES_H

#include "CKelvaraVariableMessage.h"
#include "KelvaraMessageIds.h"
#include "ByteOrder.h"

#include <cstddef>
#include <cstdint>

// Direct access to the module's data-store objects, one element at a time.

// Asks for one element: ObjectId at 4, Index at 8. Bytes beyond 12 are
// ignored; a field the request is too short to hold reads as 0.
struct T6ReadDataStore
{
    static constexpr uint32_t c_MessageId = c_MsgId_T6ReadDataStore;
    static constexpr size_t c_ObjectIdOffset = 4;
    static constexpr size_t c_IndexOffset = 8;

    static bool HasValidFields(const uint8_t*, size_t) { return true; }
};

// One element's bytes, to be written or as read: ObjectId at 4, Index at 8,
// DataLength at 12, then DataLength bytes of ObjectData, which end the
// message.
template <uint32_t Id>
struct DataStoreTransfer_t
{
    static constexpr uint32_t c_MessageId = Id;
    static constexpr size_t c_ObjectIdOffset = 4;
    static constexpr size_t c_IndexOffset = 8;
    static constexpr size_t c_DataLengthOffset = 12;
    static constexpr size_t c_DataOffset = 16;

    using Message_t = CKelvaraVariableMessage<DataStoreTransfer_t>;

    // The header is complete and DataLength counts exactly the bytes after it.
    static bool HasValidFields(const uint8_t* pData, size_t Size)
    {
        return pData != nullptr && Size >= c_DataOffset &&
               LittleEndian::Read32(pData + c_DataLengthOffset) == Size - c_DataOffset;
    }

    // Makes Msg carry exactly this element: any earlier data is dropped.
    // pData may be null only when Length is 0.
    static void Fill(Message_t& Msg, uint32_t ObjectId, uint32_t Index, const uint8_t* pData, uint32_t Length)
    {
        Msg.SetSize(c_DataOffset);
        Msg.WriteU32(c_ObjectIdOffset, ObjectId);
        Msg.WriteU32(c_IndexOffset, Index);
        Msg.WriteU32(c_DataLengthOffset, Length);
        Msg.WriteBytes(c_DataOffset, pData, Length);
    }
};

using T6WriteDataStore = DataStoreTransfer_t<c_MsgId_T6WriteDataStore>;
using T6DataStoreResponse = DataStoreTransfer_t<c_MsgId_T6DataStoreResponse>;

#endif
