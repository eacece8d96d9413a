#ifndef T6CTL_MODULELINK_H
#define T6CTL_MODULELINK_H

#include "IKelvaraMessage.h"
#include "ISocketMaster.h"
#include "ToolPlatform.h"

#include <functional>

namespace T6Ctl
{
// Where a received datagram arrived.
enum Channel_t
{
    e_Channel_Announcements, // 224.0.0.1:5800: announcements and update progress
    e_Channel_DataGroup,     // 232.0.1.0:5190: the modules' status and most replies
    e_Channel_Requests,      // our own socket: serial-number replies
    e_Channel_Watched,       // a group joined with Watch()
};

// The tool's sockets on one interface, and waiting for what arrives on them.
class CModuleLink : public ISocketMaster::IRxHandler
{
public:
    enum WaitResult_t
    {
        e_Wait_Done,
        e_Wait_TimedOut,
        e_Wait_Interrupted,
    };

    // Returns true to end the wait.
    using Handler_t = std::function<bool(Channel_t, const Datagram_t&)>;

    // All borrowed.
    CModuleLink(ISocketMaster& Sockets, IClock& Clock, IConsole& Console, IFDetails_t Interface);
    ~CModuleLink() override;

    // Opens the announcement, data-group and request sockets. False when one
    // cannot be bound.
    bool Open();
    // Also receives what is sent to Group (a multicast group is joined).
    bool Watch(IPEndpoint_t Group);

    // Hands every datagram to Handler until it returns true (e_Wait_Done),
    // the clock reaches DeadlineMs, or the user interrupts. OnPass, if set,
    // runs after every pass (at least once a second); it returns true to
    // give up waiting (e_Wait_TimedOut).
    using PassHook_t = std::function<bool()>;
    WaitResult_t WaitFor(uint64_t DeadlineMs, const Handler_t& Handler, const PassHook_t& OnPass = {});

    // Sends Message from the request socket; false if it could not be sent.
    bool Send(const IKelvaraMessage& Message, IPEndpoint_t To);

    uint32_t InterfaceAddress() const { return m_Interface.Address; }

    bool OnRx(Datagram_t& Datagram) override;

private:
    ISocketMaster& m_Sockets;
    IClock& m_Clock;
    IConsole& m_Console;
    IFDetails_t m_Interface;
    int m_RequestSocket = -1;
    const Handler_t* m_pHandler = nullptr;
    bool m_bDone = false;
};
} // namespace T6Ctl

#endif
