#ifndef COMMON_NETWORK_NETWORKTYPES_H
#define COMMON_NETWORK_NETWORKTYPES_H

#include <cstdint>
#include <vector>

// Addresses are host-order numbers everywhere outside the Linux primitives:
// the most significant byte is the first octet of the dotted form.

// One network interface's IPv4 address and netmask.
struct IFDetails_t
{
    uint32_t Address = 0;
    uint32_t Netmask = 0;
};

struct IPEndpoint_t
{
    uint32_t Address = 0;
    uint16_t Port = 0;
};

// Ordered by address, then port.
inline bool operator<(const IPEndpoint_t& a, const IPEndpoint_t& b)
{
    return a.Address != b.Address ? a.Address < b.Address : a.Port < b.Port;
}

inline bool operator==(const IPEndpoint_t& a, const IPEndpoint_t& b)
{
    return a.Address == b.Address && a.Port == b.Port;
}

inline bool operator!=(const IPEndpoint_t& a, const IPEndpoint_t& b)
{
    return !(a == b);
}

// One datagram, received or to be sent.
struct Datagram_t
{
    // Set by a receive; a sender must set it, or nothing is sent.
    bool Valid = false;
    // The payload; its size is the datagram's length.
    std::vector<uint8_t> Data;
    // Source of a received datagram.
    IPEndpoint_t From;
    // For sending: the destination. For a received datagram: the local
    // endpoint the receiving socket is bound to.
    IPEndpoint_t To;
};

#endif
