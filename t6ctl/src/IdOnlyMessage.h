#ifndef T6CTL_IDONLYMESSAGE_H
#define T6CTL_IDONLYMESSAGE_H

#include "CKelvaraMsg.h"
#include "CWireBody.h"

namespace T6Ctl
{
// The module's commands that are their id alone (reboot, resets, telnet,
// mode request).
template <uint32_t Id>
using IdOnlyMessage_t = CKelvaraMsg<CWireBody<Id, 4>>;

// Ready to send: ids only need marking valid.
template <uint32_t Id>
IdOnlyMessage_t<Id> MakeIdOnly()
{
    IdOnlyMessage_t<Id> Message;
    Message.SetValid(true);
    return Message;
}
} // namespace T6Ctl

#endif
