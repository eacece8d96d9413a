/*
 * Builds IFDetails_t and IPEndpoint_t values, two-byte tagged payloads, and the shared addresses
 * that the SocketMaster tests use. Addresses are 32-bit numbers whose most significant byte is the
 * first octet.
 */
#ifndef TESTS_SOCKETMASTER_SOCKETMASTERTESTDATA_H
#define TESTS_SOCKETMASTER_SOCKETMASTERTESTDATA_H

#include "NetworkTypes.h"

#include <cstdint>
#include <vector>

namespace SocketMasterTestData
{
// The default netmask is 255.255.255.0.
inline IFDetails_t Interface(uint32_t Address, uint32_t Netmask = 0xFFFFFF00)
{
    IFDetails_t Details;
    Details.Address = Address;
    Details.Netmask = Netmask;
    return Details;
}

inline IPEndpoint_t Endpoint(uint32_t Address, uint16_t Port)
{
    IPEndpoint_t Result;
    Result.Address = Address;
    Result.Port = Port;
    return Result;
}

// A payload that tells datagrams apart: Index as two bytes.
inline std::vector<uint8_t> Payload(int Index)
{
    // The high byte comes first, so an Index of 258 gives {1, 2}; only the low 16 bits survive.
    return {static_cast<uint8_t>(Index >> 8), static_cast<uint8_t>(Index)};
}

inline int IndexOf(const Datagram_t& Datagram)
{
    // IndexOf reverses Payload, so {1, 2} gives 258. Data of any other size gives -1, which no
    // payload made by Payload can give.
    return Datagram.Data.size() == 2 ? (Datagram.Data[0] << 8) | Datagram.Data[1] : -1;
}

const uint32_t c_Eth1Address = 0xC0000201;  // 192.0.2.1
const uint32_t c_PeerAddress = 0xC0000202;  // 192.0.2.2
const uint32_t c_Wlan0Address = 0xC6336401; // 198.51.100.1
const uint32_t c_Group = 0xE8010101;        // 232.1.1.1
const IFDetails_t c_Eth1 = Interface(c_Eth1Address);
const IPEndpoint_t c_Peer = Endpoint(c_PeerAddress, 6000);
} // namespace SocketMasterTestData

#endif
