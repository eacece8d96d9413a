#ifndef COMMON_MESSAGES_CKELVARAVARIABLEMESSAGE_H
#define COMMON_MESSAGES_CKELVARAVARIABLEMESSAGE_H

#include "IKelvaraMessage.h"
#include "KelvaraMessageIds.h"
#include "ByteOrder.h"
#include "NetworkTypes.h"
#include "VexAssert.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// A message of a variable-size type T, held as its whole wire form in a byte
// vector. T supplies c_MessageId and
// `static bool HasValidFields(const uint8_t* pData, size_t Size)`, its rule on
// the whole message.
//
// For sending, the default constructor gives a 4-byte message holding the id
// (room for 64 bytes reserved); writes at any offset grow it, zero-filling
// any gap. The sender calls SetValid(true) when it is complete.
//
// For receiving, the constructors taking a payload accept any payload of at
// least the 4 id bytes whole. A shorter one is not accepted: the message stays
// as the default one and is not valid. IsValid() tells whether the accepted
// payload is a T.
//
// Reads never go beyond the end: a field the message is too short to hold
// reads as 0 and the read reports false.
template <typename T>
class CKelvaraVariableMessage : public IKelvaraMessage
{
public:
    static constexpr size_t c_InitialCapacity = 64;

    CKelvaraVariableMessage()
    {
        m_Data.reserve(c_InitialCapacity);
        WriteU32(0, T::c_MessageId);
    }

    // pData may be null only when Size is 0.
    CKelvaraVariableMessage(const uint8_t* pData, size_t Size) : CKelvaraVariableMessage()
    {
        VEX_ASSERT(pData != nullptr || Size == 0, "src/Common/Messages/KelvaraVariableMessage");
        if (Size >= c_MessageIdSize)
        {
            m_Data.assign(pData, pData + Size);
            m_bValid = true;
        }
    }

    explicit CKelvaraVariableMessage(const Datagram_t& Datagram)
        : CKelvaraVariableMessage(Datagram.Data.data(), Datagram.Data.size())
    {
    }

    size_t GetSize() const override { return m_Data.size(); }
    const uint8_t* GetData() const override { return m_Data.data(); }

    bool IsValid() const override
    {
        uint32_t Id = 0;
        return m_bValid && ReadU32(0, Id) && Id == T::c_MessageId && T::HasValidFields(m_Data.data(), m_Data.size());
    }

    void SetValid(bool bValid) { m_bValid = bValid; }

    bool ReadU16(size_t Offset, uint16_t& Value) const
    {
        Value = Holds(Offset, 2) ? LittleEndian::Read16(&m_Data[Offset]) : 0;
        return Holds(Offset, 2);
    }

    bool ReadU32(size_t Offset, uint32_t& Value) const
    {
        Value = Holds(Offset, 4) ? LittleEndian::Read32(&m_Data[Offset]) : 0;
        return Holds(Offset, 4);
    }

    // Copies Length bytes at Offset to pOut (which must hold Length bytes);
    // when the message does not hold them all, pOut is zero-filled instead.
    bool ReadBytes(size_t Offset, uint8_t* pOut, size_t Length) const
    {
        VEX_ASSERT(pOut != nullptr || Length == 0, "src/Common/Messages/KelvaraVariableMessage");
        if (!Holds(Offset, Length))
        {
            if (Length > 0)
                std::memset(pOut, 0, Length);
            return false;
        }
        if (Length > 0)
            std::memcpy(pOut, &m_Data[Offset], Length);
        return true;
    }

    void WriteU16(size_t Offset, uint16_t Value) { LittleEndian::Write16(Room(Offset, 2), Value); }
    void WriteU32(size_t Offset, uint32_t Value) { LittleEndian::Write32(Room(Offset, 4), Value); }

    // pData may be null only when Length is 0.
    void WriteBytes(size_t Offset, const uint8_t* pData, size_t Length)
    {
        VEX_ASSERT(pData != nullptr || Length == 0, "src/Common/Messages/KelvaraVariableMessage");
        uint8_t* pTarget = Room(Offset, Length);
        if (Length > 0)
            std::memcpy(pTarget, pData, Length);
    }

    // Cuts the message, or extends it with zero bytes, to Size bytes.
    void SetSize(size_t Size) { m_Data.resize(Size, 0); }

private:
    bool Holds(size_t Offset, size_t Length) const
    {
        return Offset <= m_Data.size() && Length <= m_Data.size() - Offset;
    }

    // Grows the message so that it holds [Offset, Offset + Length).
    uint8_t* Room(size_t Offset, size_t Length)
    {
        VEX_ASSERT(Length <= SIZE_MAX - Offset, "src/Common/Messages/KelvaraVariableMessage");
        if (m_Data.size() < Offset + Length)
            m_Data.resize(Offset + Length, 0);
        return m_Data.data() + Offset;
    }

    std::vector<uint8_t> m_Data;
    bool m_bValid = false;
};

#endif
