#ifndef COMMON_MESSAGES_T6MESSAGES_H
#define COMMON_MESSAGES_T6MESSAGES_H

#include "CWireBody.h"
#include "KelvaraMessageIds.h"

#include <array>

// The wireless module's own requests, commands and replies. The id-only
// commands (reboot, resets, telnet, mode request) have no body type: their
// receivers look at the id alone.

// Values of SerialType: which serial number a message is about. None is
// accepted and names no serial number.
enum SerialType_T : uint32_t
{
    e_SerialType_None = 0,
    e_SerialType_1 = 1,
    e_SerialType_TLA = 2,
    e_SerialType_PSU = 4
};

// Values of MacType: which of the two stored MAC addresses. None is accepted
// and names no address.
enum MacType_T : uint32_t
{
    e_MacType_None = 0,
    e_MacType_1 = 1,
    e_MacType_2 = 2
};

inline bool IsKnownSerialType(uint32_t SerialType)
{
    return SerialType == e_SerialType_None || SerialType == e_SerialType_1 || SerialType == e_SerialType_TLA ||
           SerialType == e_SerialType_PSU;
}

inline bool IsKnownMacType(uint32_t MacType)
{
    return MacType == e_MacType_None || MacType == e_MacType_1 || MacType == e_MacType_2;
}

// The module's periodic status. The words at 4, 8 and 12 are not
// interpreted; the module sends 1, 16 and 62.
class T6StatusMessage : public CWireBody<c_MsgId_T6StatusMessage, 24>
{
public:
    static constexpr uint32_t c_NoReading = 0xFFFFFFFF;
    static constexpr uint32_t c_NeverHeard = 0xFFFFFFFF;

    uint32_t GetWord4() const { return U32<4>(); }
    void SetWord4(uint32_t Value) { SetU32<4>(Value); }
    uint32_t GetWord8() const { return U32<8>(); }
    void SetWord8(uint32_t Value) { SetU32<8>(Value); }
    uint32_t GetWord12() const { return U32<12>(); }
    void SetWord12(uint32_t Value) { SetU32<12>(Value); }
    uint32_t GetSensorReading() const { return U32<16>(); }
    void SetSensorReading(uint32_t Value) { SetU32<16>(Value); }
    uint32_t GetSinceHeardMs() const { return U32<20>(); }
    void SetSinceHeardMs(uint32_t Value) { SetU32<20>(Value); }
};

// The bridge has heard a radar: the id only.
class T6KelvaraHeard : public CWireBody<c_MsgId_T6KelvaraHeard, 4>
{
};

// A serial number sent to or from the module: eight characters, no
// terminator.
template <uint32_t Id>
class SerialNumberBody_t : public CWireBody<Id, 16>
{
public:
    using SerialNumber_t = std::array<uint8_t, 8>;

    uint32_t GetSerialType() const { return this->template U32<4>(); }
    void SetSerialType(uint32_t Value) { this->template SetU32<4>(Value); }
    SerialNumber_t GetSerialNumber() const { return this->template Raw<8, 8>(); }
    void SetSerialNumber(const SerialNumber_t& Value) { this->template SetRaw<8, 8>(Value); }

    bool HasValidFields() const { return IsKnownSerialType(GetSerialType()); }
};

using T6SetSerialNumber = SerialNumberBody_t<c_MsgId_T6SetSerialNumber>;
using T6SerialNumberResponse = SerialNumberBody_t<c_MsgId_T6SerialNumberResponse>;

class T6SerialNumberRequest : public CWireBody<c_MsgId_T6SerialNumberRequest, 8>
{
public:
    uint32_t GetSerialType() const { return U32<4>(); }
    void SetSerialType(uint32_t Value) { SetU32<4>(Value); }

    bool HasValidFields() const { return IsKnownSerialType(GetSerialType()); }
};

class T6MACAddressRequest : public CWireBody<c_MsgId_T6MACAddressRequest, 8>
{
public:
    uint32_t GetMacType() const { return U32<4>(); }
    void SetMacType(uint32_t Value) { SetU32<4>(Value); }

    bool HasValidFields() const { return IsKnownMacType(GetMacType()); }
};

// Bytes 14 and 15 are padding.
class T6MACAddressResponse : public CWireBody<c_MsgId_T6MACAddressResponse, 16>
{
public:
    // In transmission order.
    using MacAddress_t = std::array<uint8_t, 6>;

    uint32_t GetMacType() const { return U32<4>(); }
    void SetMacType(uint32_t Value) { SetU32<4>(Value); }
    MacAddress_t GetMacAddress() const { return Raw<8, 6>(); }
    void SetMacAddress(const MacAddress_t& Value) { SetRaw<8, 6>(Value); }

    bool HasValidFields() const { return IsKnownMacType(GetMacType()); }
};

// The operating mode: 1 runs the manager with the "Kelvara_" prefix, 0 is
// the default.
template <uint32_t Id>
class ModeBody_t : public CWireBody<Id, 8>
{
public:
    uint32_t GetMode() const { return this->template U32<4>(); }
    void SetMode(uint32_t Value) { this->template SetU32<4>(Value); }
};

using T6ModeSet_t = ModeBody_t<c_MsgId_T6ModeSet>;
using T6ModeReply_t = ModeBody_t<c_MsgId_T6ModeReply>;

#endif
