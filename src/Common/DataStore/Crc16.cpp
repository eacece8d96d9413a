#include "Crc16.h"

#include "ByteOrder.h"

#include <array>

namespace
{
constexpr uint16_t c_Polynomial = 0x1021;

// The table keeps its 256 16-bit entries, each stored with its two bytes
// swapped, and the CRC register is kept swapped the same way. The byte that
// selects the next entry is then the register's low byte, so a step is one
// mask, one load, one shift and one xor, and data can be mixed into the
// register a whole little-endian word at a time instead of byte by byte.
constexpr std::array<uint16_t, 256> MakeSwappedTable()
{
    std::array<uint16_t, 256> Table{};
    for (unsigned n = 0; n < 256; ++n)
    {
        uint16_t Crc = static_cast<uint16_t>(n << 8);
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = static_cast<uint16_t>((Crc & 0x8000) ? (Crc << 1) ^ c_Polynomial : Crc << 1);
        Table[n] = static_cast<uint16_t>((Crc >> 8) | (Crc << 8));
    }
    return Table;
}

constexpr std::array<uint16_t, 256> c_SwappedTable = MakeSwappedTable();

inline uint32_t Swap16(uint64_t Value)
{
    return static_cast<uint32_t>(((Value >> 8) & 0xFF) | ((Value & 0xFF) << 8));
}

// Bits above the low 16 of a register hold data bytes not yet stepped in.
inline uint64_t Step(uint64_t Register)
{
    return (Register >> 8) ^ c_SwappedTable[Register & 0xFF];
}

uint64_t Words(uint64_t Register, const uint8_t* Data, size_t Words)
{
    for (size_t w = 0; w < Words; ++w, Data += 8)
    {
        Register ^= LittleEndian::Read64(Data);
        for (int i = 0; i < 8; ++i)
            Register = Step(Register);
    }
    return Register;
}

uint64_t Bytes(uint64_t Register, const uint8_t* Data, size_t Length)
{
    for (size_t i = 0; i < Length; ++i)
        Register = Step(Register ^ Data[i]);
    return Register;
}

// a * b mod P over GF(2), both of degree below 16.
constexpr uint32_t MultiplyModP(uint32_t a, uint32_t b)
{
    uint32_t Product = 0;
    for (int Bit = 15; Bit >= 0; --Bit)
    {
        Product = (Product & 0x8000) ? ((Product << 1) ^ c_Polynomial) & 0xFFFF : (Product << 1) & 0xFFFF;
        if (b & (1u << Bit))
            Product ^= a;
    }
    return Product;
}

// x^(8 * Bytes) mod P: appending that many zero bytes multiplies a CRC by it.
constexpr uint32_t ZeroBytesOperator(uint64_t Bytes)
{
    uint32_t Result = 1;
    uint32_t Square = 0x0100; // x^8
    while (Bytes)
    {
        if (Bytes & 1)
            Result = MultiplyModP(Result, Square);
        Square = MultiplyModP(Square, Square);
        Bytes >>= 1;
    }
    return Result;
}

// One table chain is bound by the latency of its load-and-xor dependency.
// A block is cut into stretches of a fixed size, one independent chain per
// stretch, stepped in lockstep so the processor overlaps them; the fixed size
// lets every stretch be addressed from one pointer, which keeps all chains in
// registers. The stretch CRCs are then joined by linearity.
constexpr size_t c_Chains = 12;
constexpr size_t c_Stretch = 4096;
constexpr size_t c_Block = c_Chains * c_Stretch;
// Computed by the compiler: a CRC taken from another file's static
// initializer may run before any of this file's would.
constexpr uint32_t c_StretchOperator = ZeroBytesOperator(c_Stretch);

uint32_t Block(uint32_t Crc, const uint8_t* Data)
{
    uint64_t Chain[c_Chains] = {Swap16(Crc)};
    for (size_t i = 0; i < c_Stretch; i += 8)
    {
#pragma GCC unroll 12
        for (size_t k = 0; k < c_Chains; ++k)
            Chain[k] ^= LittleEndian::Read64(Data + k * c_Stretch + i);
#pragma GCC unroll 8
        for (int Byte = 0; Byte < 8; ++Byte)
#pragma GCC unroll 12
            for (size_t k = 0; k < c_Chains; ++k)
                Chain[k] = Step(Chain[k]);
    }
    uint32_t Result = Swap16(Chain[0]);
    for (size_t k = 1; k < c_Chains; ++k)
        Result = MultiplyModP(Result, c_StretchOperator) ^ Swap16(Chain[k]);
    return Result;
}
} // namespace

uint16_t Crc16Combine(uint16_t CrcA, uint16_t CrcB, uint64_t LengthB)
{
    return static_cast<uint16_t>(MultiplyModP(CrcA, ZeroBytesOperator(LengthB)) ^ CrcB);
}

uint16_t Crc16Update(uint16_t Crc, const uint8_t* Data, size_t Length)
{
    uint32_t Result = Crc;
    for (; Length >= c_Block; Data += c_Block, Length -= c_Block)
        Result = Block(Result, Data);
    const size_t WholeWords = Length / 8;
    uint64_t Register = Words(Swap16(Result), Data, WholeWords);
    Register = Bytes(Register, Data + 8 * WholeWords, Length - 8 * WholeWords);
    return static_cast<uint16_t>(Swap16(Register));
}

uint16_t Crc16(const uint8_t* Data, size_t Length)
{
    return Crc16Update(0, Data, Length);
}
