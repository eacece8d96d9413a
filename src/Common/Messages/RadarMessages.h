#ifndef COMMON_MESSAGES_RADARMESSAGES_H
#define COMMON_MESSAGES_RADARMESSAGES_H

#include "CWireBody.h"
#include "KelvaraMessageIds.h"

#include <cstring>
#include <string>

// Heartbeat in a radar's control traffic. Only one naming "Radar" counts.
class Heartbeat_t : public CWireBody<c_MsgId_Heartbeat, 12>
{
public:
    static constexpr size_t c_NameSize = 8;

    std::string GetName() const { return Text<4, c_NameSize>(); }
    // At most 7 characters are kept, so the name stays terminated.
    void SetName(const std::string& Value) { SetText<4, c_NameSize>(Value); }

    // "Radar" and its terminator; a name that goes on after "Radar" does not
    // count.
    bool HasValidFields() const
    {
        static const char c_Radar[] = "Radar";
        return std::memcmp(Bytes() + 4, c_Radar, sizeof c_Radar) == 0;
    }
};

// A radar's signal strength report, which the bridge completes.
class WifiSignalStrength_t : public CWireBody<c_MsgId_WifiSignalStrength, 12>
{
public:
    // 0 while Signal holds no measurement.
    uint32_t GetFilled() const { return U32<4>(); }
    void SetFilled(uint32_t Value) { SetU32<4>(Value); }
    // Average in dBm.
    int32_t GetSignal() const { return I32<8>(); }
    void SetSignal(int32_t Value) { SetI32<8>(Value); }
};

#endif
