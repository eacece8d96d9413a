#ifndef COMMON_MESSAGES_CWIREBODY_H
#define COMMON_MESSAGES_CWIREBODY_H

#include "ByteOrder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Storage of a fixed-size message body: the Size bytes exactly as they travel,
// the id at offset 0 and every other byte 0 at construction. Bodies derive
// from it and give their fields names through the typed accessors below;
// every access converts one field from or to little-endian, and offsets are
// checked against the body size and natural alignment at compile time.
// Bytes that no accessor names (padding, unknown values) keep what they hold,
// so a received body sent on again keeps them.
template <uint32_t Id, size_t Size>
class CWireBody
{
public:
    static_assert(Size >= 4 && Size % 4 == 0, "bodies are padded to a multiple of 4");

    static constexpr uint32_t c_MessageId = Id;
    static constexpr size_t c_Size = Size;

    CWireBody() { LittleEndian::Write32(m_Bytes.data(), Id); }

    uint32_t GetMessageId() const { return U32<0>(); }

    // Rules on field values beyond id and size; bodies that have some hide
    // this with their own.
    bool HasValidFields() const { return true; }

    const uint8_t* Bytes() const { return m_Bytes.data(); }

    // Copies the first Length bytes of pData (at most Size of them) over the
    // start of the body; the rest keeps its bytes.
    void Overlay(const uint8_t* pData, size_t Length)
    {
        if (Length > 0)
            std::memcpy(m_Bytes.data(), pData, Length <= Size ? Length : Size);
    }

protected:
    template <size_t Offset>
    uint16_t U16() const
    {
        static_assert(Offset % 2 == 0 && Offset + 2 <= Size, "u16 field outside body or misaligned");
        return LittleEndian::Read16(&m_Bytes[Offset]);
    }

    template <size_t Offset>
    void SetU16(uint16_t Value)
    {
        static_assert(Offset % 2 == 0 && Offset + 2 <= Size, "u16 field outside body or misaligned");
        LittleEndian::Write16(&m_Bytes[Offset], Value);
    }

    template <size_t Offset>
    uint32_t U32() const
    {
        static_assert(Offset % 4 == 0 && Offset + 4 <= Size, "u32 field outside body or misaligned");
        return LittleEndian::Read32(&m_Bytes[Offset]);
    }

    template <size_t Offset>
    void SetU32(uint32_t Value)
    {
        static_assert(Offset % 4 == 0 && Offset + 4 <= Size, "u32 field outside body or misaligned");
        LittleEndian::Write32(&m_Bytes[Offset], Value);
    }

    // Two's complement, decoded without relying on the host's conversion.
    template <size_t Offset>
    int32_t I32() const
    {
        const uint32_t Raw = U32<Offset>();
        return Raw <= 0x7FFFFFFFu ? static_cast<int32_t>(Raw) : -static_cast<int32_t>(~Raw) - 1;
    }

    template <size_t Offset>
    void SetI32(int32_t Value)
    {
        SetU32<Offset>(static_cast<uint32_t>(Value));
    }

    // The text of a character field: up to its first NUL, and never more than
    // Length bytes even when the sender left the field unterminated.
    template <size_t Offset, size_t Length>
    std::string Text() const
    {
        static_assert(Offset + Length <= Size, "text field outside body");
        const auto* pField = reinterpret_cast<const char*>(&m_Bytes[Offset]);
        size_t Used = 0;
        while (Used < Length && pField[Used] != '\0')
            ++Used;
        return std::string(pField, Used);
    }

    // Zero-fills the field and copies in at most Length - 1 characters, so the
    // field always stays terminated.
    template <size_t Offset, size_t Length>
    void SetText(const std::string& Value)
    {
        static_assert(Offset + Length <= Size && Length > 0, "text field outside body");
        std::memset(&m_Bytes[Offset], 0, Length);
        std::memcpy(&m_Bytes[Offset], Value.data(), Value.size() < Length ? Value.size() : Length - 1);
    }

    template <size_t Offset, size_t Length>
    std::array<uint8_t, Length> Raw() const
    {
        static_assert(Offset + Length <= Size, "byte field outside body");
        std::array<uint8_t, Length> Value{};
        std::memcpy(Value.data(), &m_Bytes[Offset], Length);
        return Value;
    }

    template <size_t Offset, size_t Length>
    void SetRaw(const std::array<uint8_t, Length>& Value)
    {
        static_assert(Offset + Length <= Size, "byte field outside body");
        std::memcpy(&m_Bytes[Offset], Value.data(), Length);
    }

private:
    std::array<uint8_t, Size> m_Bytes{};
};

#endif
