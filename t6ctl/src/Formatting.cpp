/*
 * Converts command-line text into numbers, addresses and byte strings, and formats bytes, ids and
 * progress for output. Each parser writes its output argument only after the whole text is
 * accepted, so a failed parse leaves the caller's value as it was. HexDigit is the digit reader
 * shared by numbers and byte strings.
 */
#include "Formatting.h"

#include <cstdio>

namespace T6Ctl
{
namespace
{
// Gives the value of one hexadecimal digit of either case, or -1. Decimal parsing rejects values
// of 10 and above on its own.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool ParseNumber(const std::string& Text, uint32_t& Value)
{
    // Needs a digit after the prefix: "0x" alone is read as decimal and fails on the 'x'.
    const bool bHex = Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
    const size_t Start = bHex ? 2 : 0;
    const uint64_t Base = bHex ? 16 : 10;
    if (Text.size() == Start)
        return false;
    uint64_t Result = 0;
    for (size_t i = Start; i < Text.size(); ++i)
    {
        const int Digit = HexDigit(Text[i]);
        if (Digit < 0 || static_cast<uint64_t>(Digit) >= Base)
            return false;
        Result = Result * Base + static_cast<uint64_t>(Digit);
        // Checked after every digit in 64 bits, so an overlong number fails before the product can
        // wrap. 4294967296 fails on its last digit.
        if (Result > 0xFFFFFFFFull)
            return false;
    }
    Value = static_cast<uint32_t>(Result);
    return true;
}

bool ParseDottedAddress(const std::string& Text, uint32_t& Address)
{
    uint32_t Result = 0;
    size_t Position = 0;
    for (int Octet = 0; Octet < 4; ++Octet)
    {
        if (Octet > 0)
        {
            if (Position >= Text.size() || Text[Position] != '.')
                return false;
            ++Position;
        }
        size_t Digits = 0;
        uint32_t Value = 0;
        // Takes at most three digits per octet. A fourth digit is left for the dot check, so
        // "1234.0.0.0" fails. Leading zeros are accepted: "010" is 10.
        while (Position < Text.size() && Text[Position] >= '0' && Text[Position] <= '9' && Digits < 3)
        {
            Value = Value * 10 + static_cast<uint32_t>(Text[Position] - '0');
            ++Position;
            ++Digits;
        }
        if (Digits == 0 || Value > 255)
            return false;
        Result = (Result << 8) | Value;
    }
    if (Position != Text.size())
        return false;
    Address = Result;
    return true;
}

bool ParseAddressAndMask(const std::string& Text, uint32_t& Address, uint32_t& Netmask)
{
    const size_t Slash = Text.find('/');
    if (Slash == std::string::npos)
        return false;
    uint32_t ParsedAddress = 0;
    if (!ParseDottedAddress(Text.substr(0, Slash), ParsedAddress))
        return false;
    const std::string MaskText = Text.substr(Slash + 1);
    uint32_t Mask = 0;
    if (MaskText.find('.') == std::string::npos)
    {
        uint32_t Prefix = 0;
        if (MaskText.empty() || MaskText.size() > 2 || !ParseNumber(MaskText, Prefix) || Prefix > 32)
            return false;
        // Prefix 0 is a special case because shifting 32 bits by 32 is undefined. /24 gives
        // 0xFFFFFFFF << 8 = 0xFFFFFF00.
        Mask = Prefix == 0 ? 0 : 0xFFFFFFFFu << (32 - Prefix);
    }
    else
    {
        if (!ParseDottedAddress(MaskText, Mask))
            return false;
        // Ones then zeros: the inverted mask plus one is a power of two.
        const uint32_t Inverted = ~Mask;
        if ((Inverted & (Inverted + 1)) != 0)
            return false;
    }
    Address = ParsedAddress;
    Netmask = Mask;
    return true;
}

bool ParseHexBytes(const std::string& Text, std::vector<uint8_t>& Bytes)
{
    std::string Digits;
    size_t Start = 0;
    if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X'))
        Start = 2;
    for (size_t i = Start; i < Text.size(); ++i)
    {
        const char c = Text[i];
        if (c == ':' || c == '-')
        {
            // A separator may stand only after whole bytes: "aa:bb" passes, "a:abb" fails.
            if (Digits.size() % 2 != 0)
                return false;
            continue;
        }
        if (HexDigit(c) < 0)
            return false;
        Digits += c;
    }
    if (Digits.empty() || Digits.size() % 2 != 0)
        return false;
    std::vector<uint8_t> Result;
    for (size_t i = 0; i < Digits.size(); i += 2)
        Result.push_back(static_cast<uint8_t>(HexDigit(Digits[i]) * 16 + HexDigit(Digits[i + 1])));
    Bytes = Result;
    return true;
}

std::string HexText(const uint8_t* pData, size_t Size)
{
    static const char c_Digits[] = "0123456789abcdef";
    std::string Text;
    for (size_t i = 0; i < Size; ++i)
    {
        Text += c_Digits[pData[i] >> 4];
        Text += c_Digits[pData[i] & 0x0F];
    }
    return Text;
}

std::string HexText(const std::vector<uint8_t>& Bytes)
{
    return HexText(Bytes.data(), Bytes.size());
}

std::string NodeIdText(uint32_t NodeId)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "0x%08x", NodeId);
    return Text;
}

std::string MacText(const uint8_t* pMac, size_t Size)
{
    std::string Text;
    // Each byte becomes two lower-case digits with ':' between them, e.g. {0x00,0x1A} gives
    // "00:1a".
    for (size_t i = 0; i < Size; ++i)
        Text += (i == 0 ? "" : ":") + HexText(pMac + i, 1);
    return Text;
}

bool IsErased(const uint8_t* pData, size_t Size)
{
    for (size_t i = 0; i < Size; ++i)
    {
        if (pData[i] != 0xFF)
            return false;
    }
    // An empty range is not counted as erased, while IsPrintable accepts an empty range.
    return Size > 0;
}

bool IsPrintable(const uint8_t* pData, size_t Size)
{
    for (size_t i = 0; i < Size; ++i)
    {
        if (pData[i] < 0x20 || pData[i] > 0x7E)
            return false;
    }
    return true;
}

std::string ProgressBar(uint32_t Permille, size_t Width)
{
    // Permille above 1000 is clamped so the count of dots never goes negative. Width 20 at 450
    // gives 9 '#' and 11 '.'.
    const size_t Filled = Width * (Permille > 1000 ? 1000 : Permille) / 1000;
    return "[" + std::string(Filled, '#') + std::string(Width - Filled, '.') + "]";
}

std::string ElapsedText(uint64_t Milliseconds)
{
    char Text[32];
    // Minutes are not wrapped into hours: 125000 ms gives "2:05", and 3700000 ms gives "61:40".
    const uint64_t Seconds = Milliseconds / 1000;
    std::snprintf(Text, sizeof Text, "%llu:%02llu", static_cast<unsigned long long>(Seconds / 60),
                  static_cast<unsigned long long>(Seconds % 60));
    return Text;
}
} // namespace T6Ctl
