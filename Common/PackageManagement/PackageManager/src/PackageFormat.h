#ifndef PACKAGEMANAGEMENT_PACKAGEFORMAT_H
#define PACKAGEMANAGEMENT_PACKAGEFORMAT_H

#include <cstddef>
#include <cstdint>

// Layout of a ".vpkg" package: a package header, then the payload area, a
// run of payloads (payload header, data, 0 to 3 padding bytes). Every
// multi-byte field is little-endian on every machine; fields are read and
// written one by one through ByteOrder.h, never through a struct.
namespace PackageManagement
{
constexpr size_t c_PackageHeaderLength = 236;
constexpr size_t c_PackageMagicOffset = 0;
constexpr size_t c_PackageTextOffset = 4;
constexpr size_t c_PackageTextLength = 33;
constexpr size_t c_PackageLineEndOffset = 37;
constexpr size_t c_PackageVersionOffset = 40;
constexpr size_t c_PackageHeaderLengthOffset = 42;
constexpr size_t c_PackageValue44Offset = 44;
constexpr size_t c_PackageValue48Offset = 48;
constexpr size_t c_PackageValue52Offset = 52;
constexpr size_t c_PackagePair56Offset = 56;
constexpr size_t c_PackageValue60Offset = 60;
constexpr size_t c_PackageByteAreaOffset = 64;
constexpr size_t c_PackageByteAreaLength = 164;
constexpr size_t c_PayloadAreaLengthOffset = 228;
constexpr size_t c_PayloadAreaCrcOffset = 232;
constexpr size_t c_PackageHeaderCrcOffset = 234;
constexpr uint16_t c_PackageVersion = 1;

constexpr size_t c_PayloadHeaderLength = 44;
constexpr size_t c_PayloadMagicOffset = 0;
constexpr size_t c_PayloadVersionOffset = 4;
constexpr size_t c_PayloadHeaderLengthOffset = 6;
constexpr size_t c_PayloadValue8Offset = 8;
constexpr size_t c_PayloadValue12Offset = 12;
constexpr size_t c_PayloadValue16Offset = 16;
constexpr size_t c_PayloadComponentIdOffset = 20;
constexpr size_t c_PayloadPair24Offset = 24;
constexpr size_t c_PayloadFlagsOffset = 32;
constexpr size_t c_PayloadDataLengthOffset = 36;
constexpr size_t c_PayloadDataCrcOffset = 40;
constexpr size_t c_PayloadHeaderCrcOffset = 42;
constexpr uint16_t c_PayloadVersion = 1;
constexpr uint32_t c_MaxPayloadDataLength = 0x800000;

constexpr uint32_t c_PayloadFlag_Strip = 0x20000000;
constexpr unsigned c_PayloadPaddingShift = 30;

constexpr char c_PackageMagic[4] = {'V', 'P', 'K', 'G'};
constexpr uint8_t c_PackageLineEnd[3] = {0x0D, 0x0A, 0x00};
constexpr char c_PayloadMagic[4] = {'V', 'P', 'L', 'D'};
} // namespace PackageManagement

#endif
