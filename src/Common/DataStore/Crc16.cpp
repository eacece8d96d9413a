#include "Crc16.h"

#include <array>

namespace
{
constexpr uint16_t c_Polynomial = 0x1021;

constexpr std::array<uint16_t, 256> MakeTable()
{
    std::array<uint16_t, 256> Table{};
    for (unsigned n = 0; n < 256; ++n)
    {
        uint16_t Crc = static_cast<uint16_t>(n << 8);
        for (int Bit = 0; Bit < 8; ++Bit)
            Crc = static_cast<uint16_t>((Crc & 0x8000) ? (Crc << 1) ^ c_Polynomial : Crc << 1);
        Table[n] = Crc;
    }
    return Table;
}

constexpr std::array<uint16_t, 256> c_Table = MakeTable();

inline uint32_t Step(uint32_t Crc, uint8_t Byte)
{
    return ((Crc << 8) & 0xFF00) ^ c_Table[((Crc >> 8) ^ Byte) & 0xFF];
}

uint32_t Bytewise(uint32_t Crc, const uint8_t* Data, size_t Length)
{
    for (size_t i = 0; i < Length; ++i)
        Crc = Step(Crc, Data[i]);
    return Crc;
}

// a * b mod P over GF(2), both of degree below 16.
uint32_t MultiplyModP(uint32_t a, uint32_t b)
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
uint32_t ZeroBytesOperator(uint64_t Bytes)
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

// A single table chain is bound by the latency of its load-and-xor
// dependency. Running independent chains over separate stretches of the
// buffer keeps the table in its 256-entry form and lets the processor overlap
// them; the stretch CRCs are then joined by linearity.
constexpr size_t c_Chains = 12;
constexpr size_t c_MinStretch = 256;
} // namespace

uint16_t Crc16Combine(uint16_t CrcA, uint16_t CrcB, uint64_t LengthB)
{
    return static_cast<uint16_t>(MultiplyModP(CrcA, ZeroBytesOperator(LengthB)) ^ CrcB);
}

uint16_t Crc16Update(uint16_t Crc, const uint8_t* Data, size_t Length)
{
    const size_t Stretch = Length / c_Chains;
    if (Stretch < c_MinStretch)
        return static_cast<uint16_t>(Bytewise(Crc, Data, Length));

    uint32_t Chain[c_Chains] = {Crc};
    for (size_t i = 0; i < Stretch; ++i)
        for (size_t k = 0; k < c_Chains; ++k)
            Chain[k] = Step(Chain[k], Data[k * Stretch + i]);

    const uint32_t Shift = ZeroBytesOperator(Stretch);
    uint32_t Result = Chain[0];
    for (size_t k = 1; k < c_Chains; ++k)
        Result = MultiplyModP(Result, Shift) ^ Chain[k];
    return static_cast<uint16_t>(Bytewise(Result, Data + c_Chains * Stretch, Length - c_Chains * Stretch));
}

uint16_t Crc16(const uint8_t* Data, size_t Length)
{
    return Crc16Update(0, Data, Length);
}
