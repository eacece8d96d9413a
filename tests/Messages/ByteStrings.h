/*
 * Helpers for writing expected wire bytes in tests: hex text to bytes, runs of zeros,
 * concatenation with +, and bytes back to hex so that mismatches read well.
 */
#ifndef TESTS_MESSAGES_BYTESTRINGS_H
#define TESTS_MESSAGES_BYTESTRINGS_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// "00 01 00 E8" -> {0x00, 0x01, 0x00, 0xE8}; blanks are ignored.
inline std::vector<uint8_t> Bytes(const std::string& Hex)
{
    std::vector<uint8_t> Result;
    std::string Digits;
    for (char c : Hex)
        if (c != ' ')
            Digits += c;
    // Pairs of digits are read in order and an odd trailing digit is dropped, so "ABC" gives
    // {0xAB}.
    for (size_t i = 0; i + 1 < Digits.size(); i += 2)
        Result.push_back(static_cast<uint8_t>(std::strtoul(Digits.substr(i, 2).c_str(), nullptr, 16)));
    return Result;
}

inline std::vector<uint8_t> Zeros(size_t Count)
{
    return std::vector<uint8_t>(Count, 0);
}

// The left operand is taken by value, so the caller's vector is never changed.
inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Upper-case hex with a blank between bytes, for readable mismatches.
inline std::string Hex(const uint8_t* pData, size_t Size)
{
    std::string Text;
    // Holds " FF" and the terminating NUL.
    char Byte[4];
    for (size_t i = 0; i < Size; ++i)
    {
        std::snprintf(Byte, sizeof Byte, i == 0 ? "%02X" : " %02X", pData[i]);
        Text += Byte;
    }
    return Text;
}

inline std::string Hex(const std::vector<uint8_t>& Data)
{
    return Hex(Data.data(), Data.size());
}

#endif
