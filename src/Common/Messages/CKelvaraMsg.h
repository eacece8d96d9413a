#ifndef COMMON_MESSAGES_CKELVARAMSG_H
#define COMMON_MESSAGES_CKELVARAMSG_H

#include "IKelvaraMessage.h"
#include "KelvaraMessageIds.h"
#include "NetworkTypes.h"
#include "VexAssert.h"

#include <cstddef>
#include <cstdint>

// A message of a fixed-size type T (a CWireBody): exactly T::c_Size bytes.
//
// For sending, the default constructor gives the id and every other byte 0;
// the sender fills the fields through Body() and calls SetValid(true).
//
// For receiving, the constructors taking a payload accept it as a T: a
// payload of at least the 4 id bytes and at most T::c_Size bytes is copied
// over the start of the initial body, so missing trailing fields read 0. A
// longer payload, or one too short to hold an id, is not accepted and leaves
// the message not valid. IsValid() then tells whether the payload is a T:
// accepted, with T's id and T's field rules satisfied.
template <typename T>
class CKelvaraMsg : public IKelvaraMessage
{
public:
    CKelvaraMsg() = default;

    // pData may be null only when Size is 0.
    CKelvaraMsg(const uint8_t* pData, size_t Size)
    {
        VEX_ASSERT(pData != nullptr || Size == 0, "src/Common/Messages/KelvaraMsg");
        if (Size >= c_MessageIdSize && Size <= T::c_Size)
        {
            m_Body.Overlay(pData, Size);
            m_bValid = true;
        }
    }

    explicit CKelvaraMsg(const Datagram_t& Datagram) : CKelvaraMsg(Datagram.Data.data(), Datagram.Data.size()) {}

    size_t GetSize() const override { return T::c_Size; }
    const uint8_t* GetData() const override { return m_Body.Bytes(); }

    bool IsValid() const override
    {
        return m_bValid && m_Body.GetMessageId() == T::c_MessageId && m_Body.HasValidFields();
    }

    void SetValid(bool bValid) { m_bValid = bValid; }

    T& Body() { return m_Body; }
    const T& Body() const { return m_Body; }

private:
    T m_Body;
    bool m_bValid = false;
};

#endif
