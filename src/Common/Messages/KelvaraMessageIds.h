#ifndef COMMON_MESSAGES_KELVARAMESSAGEIDS_H
#define COMMON_MESSAGES_KELVARAMESSAGEIDS_H

#include "ByteOrder.h"
#include "NetworkTypes.h"

#include <cstddef>
#include <cstdint>

// Every message is one UDP datagram whose first four bytes are its id; the id
// alone decides the type. Upper 16 bits: 0x0000 generic system messages,
// 0x0028 the radar's, 0x0029 the wireless module's (0x2910nn requests and
// commands to it, 0x2920nn its replies). 0x291004 is unused.
constexpr uint32_t c_MsgId_ServiceInfo = 0x0;
constexpr uint32_t c_MsgId_UnitInfo = 0x1;
constexpr uint32_t c_MsgId_UnitInfoV2 = 0x2;
constexpr uint32_t c_MsgId_SystemUpdateCmd = 0x3;
constexpr uint32_t c_MsgId_SystemUpdateStatus = 0x4;
constexpr uint32_t c_MsgId_Heartbeat = 0x280000;
constexpr uint32_t c_MsgId_WifiSignalStrength = 0x280006;
constexpr uint32_t c_MsgId_T6StatusMessage = 0x290000;
constexpr uint32_t c_MsgId_T6KelvaraHeard = 0x291000;
constexpr uint32_t c_MsgId_T6SetSerialNumber = 0x291001;
constexpr uint32_t c_MsgId_T6SerialNumberRequest = 0x291002;
constexpr uint32_t c_MsgId_T6MACAddressRequest = 0x291003;
constexpr uint32_t c_MsgId_T6Reboot = 0x291005;
constexpr uint32_t c_MsgId_T6ResetToFactory = 0x291006;
constexpr uint32_t c_MsgId_T6ResetToPreEOL = 0x291007;
constexpr uint32_t c_MsgId_T6ReadDataStore = 0x291008;
constexpr uint32_t c_MsgId_T6WriteDataStore = 0x291009;
constexpr uint32_t c_MsgId_T6TelnetStart = 0x29100A;
constexpr uint32_t c_MsgId_T6TelnetStop = 0x29100B;
constexpr uint32_t c_MsgId_T6ModeSet = 0x29100C;
constexpr uint32_t c_MsgId_T6ModeRequest = 0x29100D;
constexpr uint32_t c_MsgId_T6SerialNumberResponse = 0x292000;
constexpr uint32_t c_MsgId_T6MACAddressResponse = 0x292001;
constexpr uint32_t c_MsgId_T6DataStoreResponse = 0x292002;
constexpr uint32_t c_MsgId_T6ModeReply = 0x292003;

// Bytes taken by the id at the start of every message.
constexpr size_t c_MessageIdSize = 4;

// Reads the id of a payload of Size bytes at pData (may be null when Size is
// 0). False, with Id 0, when the payload is shorter than an id: such a
// datagram is not a message at all.
inline bool ReadMessageId(const uint8_t* pData, size_t Size, uint32_t& Id)
{
    if (pData == nullptr || Size < c_MessageIdSize)
    {
        Id = 0;
        return false;
    }
    Id = LittleEndian::Read32(pData);
    return true;
}

inline bool ReadMessageId(const Datagram_t& Datagram, uint32_t& Id)
{
    return ReadMessageId(Datagram.Data.data(), Datagram.Data.size(), Id);
}

#endif
