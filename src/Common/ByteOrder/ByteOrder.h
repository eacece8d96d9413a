#ifndef COMMON_BYTEORDER_BYTEORDER_H
#define COMMON_BYTEORDER_BYTEORDER_H

#include <cstdint>

// Integers kept in byte buffers. Protocol messages and package files carry
// them least significant byte first; the data store's device image and the
// EEPROM's address bytes most significant byte first. Every reader and writer
// of those formats converts field by field through these functions, which
// build and take apart the value byte by byte, so the host's own byte order
// never matters. Each touches exactly 2, 4 or 8 bytes at p; the caller
// checks bounds.
namespace LittleEndian
{
inline uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline void Write16(uint8_t* p, uint16_t Value)
{
    p[0] = static_cast<uint8_t>(Value);
    p[1] = static_cast<uint8_t>(Value >> 8);
}

inline void Write32(uint8_t* p, uint32_t Value)
{
    p[0] = static_cast<uint8_t>(Value);
    p[1] = static_cast<uint8_t>(Value >> 8);
    p[2] = static_cast<uint8_t>(Value >> 16);
    p[3] = static_cast<uint8_t>(Value >> 24);
}

inline uint64_t Read64(const uint8_t* p)
{
    return static_cast<uint64_t>(Read32(p)) | (static_cast<uint64_t>(Read32(p + 4)) << 32);
}
} // namespace LittleEndian

namespace BigEndian
{
inline uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t Read32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

inline void Write16(uint8_t* p, uint16_t Value)
{
    p[0] = static_cast<uint8_t>(Value >> 8);
    p[1] = static_cast<uint8_t>(Value);
}

inline void Write32(uint8_t* p, uint32_t Value)
{
    p[0] = static_cast<uint8_t>(Value >> 24);
    p[1] = static_cast<uint8_t>(Value >> 16);
    p[2] = static_cast<uint8_t>(Value >> 8);
    p[3] = static_cast<uint8_t>(Value);
}
} // namespace BigEndian

#endif
