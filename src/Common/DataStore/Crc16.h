#ifndef COMMON_DATASTORE_CRC16_H
#define COMMON_DATASTORE_CRC16_H

#include <cstddef>
#include <cstdint>

// The system's one 16-bit CRC: CRC-16/XMODEM (polynomial 0x1021, initial
// value 0, no reflection, no final XOR). Crc16("123456789") is 0x31C3.
uint16_t Crc16(const uint8_t* Data, size_t Length);

// Continues a CRC over more bytes: Crc16Update(Crc16(A), B) == Crc16(A || B).
uint16_t Crc16Update(uint16_t Crc, const uint8_t* Data, size_t Length);

// The CRC of A || B from the CRCs of A and B and the length of B, without
// reading either again (the CRC is linear because it has no initial or final
// XOR).
uint16_t Crc16Combine(uint16_t CrcA, uint16_t CrcB, uint64_t LengthB);

#endif
