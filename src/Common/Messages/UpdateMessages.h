#ifndef COMMON_MESSAGES_UPDATEMESSAGES_H
#define COMMON_MESSAGES_UPDATEMESSAGES_H

#include "CWireBody.h"
#include "KelvaraMessageIds.h"

#include <string>

// Orders the module whose node id it carries to update its software.
class SystemUpdateCmd_t : public CWireBody<c_MsgId_SystemUpdateCmd, 268>
{
public:
    static constexpr size_t c_UrlSize = 256;

    uint32_t GetNodeId() const { return U32<4>(); }
    void SetNodeId(uint32_t Value) { SetU32<4>(Value); }
    uint32_t GetPackageSize() const { return U32<8>(); }
    void SetPackageSize(uint32_t Value) { SetU32<8>(Value); }
    // Up to the first NUL; a sender that fills all 256 bytes without one
    // yields 256 characters, never more.
    std::string GetUrl() const { return Text<12, c_UrlSize>(); }
    // At most 255 characters are kept, so the field stays terminated.
    void SetUrl(const std::string& Value) { SetText<12, c_UrlSize>(Value); }
};

// Progress of an update. Progress (tenths of a percent) follows from the
// stage: SetStatus sets both.
class SystemUpdateStatus_t : public CWireBody<c_MsgId_SystemUpdateStatus, 16>
{
public:
    // 10 for stage 1, 300 for 2, 350 for 3, 1000 for 4 and 5, 0 otherwise.
    static uint32_t ProgressOfStatus(uint32_t Status)
    {
        switch (Status)
        {
        case 1: return 10;
        case 2: return 300;
        case 3: return 350;
        case 4:
        case 5: return 1000;
        default: return 0;
        }
    }

    uint32_t GetNodeId() const { return U32<4>(); }
    void SetNodeId(uint32_t Value) { SetU32<4>(Value); }
    uint32_t GetStatus() const { return U32<8>(); }
    void SetStatus(uint32_t Value)
    {
        SetU32<8>(Value);
        SetU32<12>(ProgressOfStatus(Value));
    }
    uint32_t GetProgress() const { return U32<12>(); }
};

#endif
