#ifndef COMMON_MESSAGES_ANNOUNCEMENTMESSAGES_H
#define COMMON_MESSAGES_ANNOUNCEMENTMESSAGES_H

#include "CWireBody.h"
#include "KelvaraMessageIds.h"

#include <string>

// Where a unit offers its service. The four 16-bit words at 12 to 18 are
// passed through uninterpreted; the module sends 3, 100, 0x0806 and 16.
// Bytes 26-27 and 34-35 are padding.
class ServiceInfo_t : public CWireBody<c_MsgId_ServiceInfo, 36>
{
public:
    uint32_t GetNodeId() const { return U32<4>(); }
    void SetNodeId(uint32_t Value) { SetU32<4>(Value); }
    // 41 for the wireless module; radars announce 40 or 42.
    uint32_t GetServiceType() const { return U32<8>(); }
    void SetServiceType(uint32_t Value) { SetU32<8>(Value); }
    uint16_t GetWord12() const { return U16<12>(); }
    void SetWord12(uint16_t Value) { SetU16<12>(Value); }
    uint16_t GetWord14() const { return U16<14>(); }
    void SetWord14(uint16_t Value) { SetU16<14>(Value); }
    uint16_t GetWord16() const { return U16<16>(); }
    void SetWord16(uint16_t Value) { SetU16<16>(Value); }
    uint16_t GetWord18() const { return U16<18>(); }
    void SetWord18(uint16_t Value) { SetU16<18>(Value); }
    uint32_t GetDataAddress() const { return U32<20>(); }
    void SetDataAddress(uint32_t Value) { SetU32<20>(Value); }
    uint16_t GetDataPort() const { return U16<24>(); }
    void SetDataPort(uint16_t Value) { SetU16<24>(Value); }
    uint32_t GetControlAddress() const { return U32<28>(); }
    void SetControlAddress(uint32_t Value) { SetU32<28>(Value); }
    uint16_t GetControlPort() const { return U16<32>(); }
    void SetControlPort(uint16_t Value) { SetU16<32>(Value); }
};

// The module's identity in its fixed form. The word at 12 (116 from the
// module) and the two at 52 and 54 (2 and 0) are not interpreted.
class UnitInfo_t : public CWireBody<c_MsgId_UnitInfo, 56>
{
public:
    static constexpr size_t c_UnitNameSize = 32;

    // 77 for the wireless module.
    uint32_t GetModelCode() const { return U32<4>(); }
    void SetModelCode(uint32_t Value) { SetU32<4>(Value); }
    uint32_t GetNodeId() const { return U32<8>(); }
    void SetNodeId(uint32_t Value) { SetU32<8>(Value); }
    uint32_t GetWord12() const { return U32<12>(); }
    void SetWord12(uint32_t Value) { SetU32<12>(Value); }
    uint32_t GetUnitAddress() const { return U32<16>(); }
    void SetUnitAddress(uint32_t Value) { SetU32<16>(Value); }
    // At most 31 characters are kept: the name is always terminated.
    std::string GetUnitName() const { return Text<20, c_UnitNameSize>(); }
    void SetUnitName(const std::string& Value) { SetText<20, c_UnitNameSize>(Value); }
    uint16_t GetWord52() const { return U16<52>(); }
    void SetWord52(uint16_t Value) { SetU16<52>(Value); }
    uint16_t GetWord54() const { return U16<54>(); }
    void SetWord54(uint16_t Value) { SetU16<54>(Value); }
};

#endif
