#ifndef T6CTL_FORMATTING_H
#define T6CTL_FORMATTING_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace T6Ctl
{
// A whole text as an unsigned 32-bit number: decimal, or hexadecimal after
// "0x". False (Value untouched) for anything else, a sign, blanks, or a
// number that does not fit.
bool ParseNumber(const std::string& Text, uint32_t& Value);

// Dotted IPv4 text, exactly four decimal octets, as a host-order number.
bool ParseDottedAddress(const std::string& Text, uint32_t& Address);

// "ADDRESS/PREFIX" (0 to 32) or "ADDRESS/DOTTEDMASK" whose mask is a run of
// ones followed by zeros.
bool ParseAddressAndMask(const std::string& Text, uint32_t& Address, uint32_t& Netmask);

// An even number of hexadecimal digits, optionally after "0x" and with ':'
// or '-' between bytes; at least one byte.
bool ParseHexBytes(const std::string& Text, std::vector<uint8_t>& Bytes);

std::string HexText(const uint8_t* pData, size_t Size);
std::string HexText(const std::vector<uint8_t>& Bytes);
// "0x" and eight lower-case hexadecimal digits.
std::string NodeIdText(uint32_t NodeId);
// "aa:bb:cc:dd:ee:ff".
std::string MacText(const uint8_t* pMac, size_t Size);

// True when every byte is 0xFF: a store object that was never written or
// was erased.
bool IsErased(const uint8_t* pData, size_t Size);
// True when every byte is a printable ASCII character.
bool IsPrintable(const uint8_t* pData, size_t Size);

// "[#########.........]" for Permille (0 to 1000) in Width characters
// between the brackets.
std::string ProgressBar(uint32_t Permille, size_t Width);
// "m:ss" of a duration in milliseconds.
std::string ElapsedText(uint64_t Milliseconds);
} // namespace T6Ctl

#endif
