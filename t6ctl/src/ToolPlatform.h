#ifndef T6CTL_TOOLPLATFORM_H
#define T6CTL_TOOLPLATFORM_H

#include "IFileReader.h"
#include "ISocketMaster.h"
#include "NetworkTypes.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace T6Ctl
{
// Monotonic time.
class IClock
{
public:
    virtual ~IClock() = default;
    // Milliseconds from an arbitrary start; never goes back.
    virtual uint64_t NowMs() = 0;
};

// The terminal or the pipes the tool talks to.
class IConsole
{
public:
    virtual ~IConsole() = default;
    virtual std::ostream& Out() = 0;
    virtual std::ostream& Err() = 0;
    // Standard output is a terminal: tables and progress bars redraw in place.
    virtual bool IsTerminal() = 0;
    // One line of standard input without its newline; false at its end.
    virtual bool ReadLine(std::string& Line) = 0;
    // The user asked the tool to stop (Ctrl-C); stays true once set.
    virtual bool Interrupted() = 0;
};

// A one-file HTTP server for the module's download.
class IHttpServer
{
public:
    virtual ~IHttpServer() = default;
    // Starts serving the file at Path, and nothing else, on Address at a
    // port of the system's choice; Url is where the module can fetch it.
    // False, with Error saying why, when the file cannot be opened or the
    // address not bound.
    virtual bool Start(uint32_t Address, const std::string& Path, std::string& Url, std::string& Error) = 0;
    // Bytes of the file sent so far, over all requests.
    virtual uint64_t BytesSent() = 0;
    // Stops serving; a no-op when not started. Safe to call twice.
    virtual void Stop() = 0;
};

// The host's interfaces.
class INetworkInfo
{
public:
    virtual ~INetworkInfo() = default;
    // The IPv4 address and mask of the interface Name; false if it has none.
    virtual bool FindInterface(const std::string& Name, IFDetails_t& Details) = 0;
    // The interface the host would send to 224.0.0.1 through, and its
    // address; false if there is no route.
    virtual bool DefaultInterface(std::string& Name, IFDetails_t& Details) = 0;
};

// Everything the tool asks of the platform; all borrowed, and they must
// outlive the tool.
struct ToolPlatform_t
{
    ISocketMaster& Sockets;
    IClock& Clock;
    IConsole& Console;
    IHttpServer& Http;
    INetworkInfo& Network;
    Pakunwrap::IFileReader& Files;
};
} // namespace T6Ctl

#endif
