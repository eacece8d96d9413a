/*
 * Fakes for the tool's platform interfaces, so tool tests run without a real network, terminal,
 * HTTP server or clock. Each fake keeps its state in public members that a test sets beforehand or
 * reads afterwards. CScriptedNetwork ties two of them together. It holds datagrams scheduled by
 * clock time and hands each one to the socket bound to its destination when the tool waits. It
 * advances the shared CFakeClock only when a wait finds nothing, so every timeout in the tool runs
 * in simulated time.
 */
#ifndef TESTS_T6CTL_FAKETOOLPLATFORM_H
#define TESTS_T6CTL_FAKETOOLPLATFORM_H

#include "ToolPlatform.h"
#include "fakes/CFakeFileReader.h"
#include "fakes/CFakeSocketMaster.h"

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace T6CtlTest
{
// Time that passes only while the tool waits for the network.
class CFakeClock : public T6Ctl::IClock
{
public:
    uint64_t NowMs() override { return m_Now; }
    // Starts at 1000 ms rather than zero. Within this file only CScriptedNetwork's empty waits
    // move it.
    uint64_t m_Now = 1000;
};

class CFakeConsole : public T6Ctl::IConsole
{
public:
    std::ostream& Out() override { return m_Out; }
    std::ostream& Err() override { return m_Err; }
    bool IsTerminal() override { return m_bTerminal; }
    // Hands out m_Input lines in order, removing each one, and returns false once the list is used
    // up.
    bool ReadLine(std::string& Line) override
    {
        if (m_Input.empty())
            return false;
        Line = m_Input.front();
        m_Input.erase(m_Input.begin());
        return true;
    }
    bool Interrupted() override { return m_bInterrupted; }

    std::ostringstream m_Out;
    std::ostringstream m_Err;
    bool m_bTerminal = false;
    bool m_bInterrupted = false;
    std::vector<std::string> m_Input;
};

class CFakeHttpServer : public T6Ctl::IHttpServer
{
public:
    // Records each Path and the last address, always fills Url with m_Url and Error with
    // "refused", and fails only when m_bFailStart is set. Error is therefore meaningful only when
    // the result is false.
    bool Start(uint32_t Address, const std::string& Path, std::string& Url, std::string& Error) override
    {
        m_Starts.push_back(Path);
        m_Address = Address;
        Url = m_Url;
        Error = "refused";
        return !m_bFailStart;
    }
    uint64_t BytesSent() override { return m_BytesSent; }
    void Stop() override { ++m_Stops; }

    std::string m_Url = "http://192.0.2.2:8080/Update.vpkg";
    bool m_bFailStart = false;
    uint64_t m_BytesSent = 0;
    std::vector<std::string> m_Starts;
    uint32_t m_Address = 0;
    int m_Stops = 0;
};

class CFakeNetworkInfo : public T6Ctl::INetworkInfo
{
public:
    // Knows only the interface named eth0; any other name is not found.
    bool FindInterface(const std::string& Name, IFDetails_t& Details) override
    {
        if (Name != "eth0")
            return false;
        Details = m_Details;
        return true;
    }
    // Always names eth0 and fills Details, but returns m_bRouted. This lets a test simulate a host
    // with no default route while the outputs still look filled.
    bool DefaultInterface(std::string& Name, IFDetails_t& Details) override
    {
        Name = "eth0";
        Details = m_Details;
        return m_bRouted;
    }

    // The same address as c_ToolRequests in the fixture, with a 24-bit netmask.
    IFDetails_t m_Details{0xC0000202, 0xFFFFFF00};
    bool m_bRouted = true;
};

// The network as the tool's sockets see it: datagrams arrive at a given
// time on the socket bound to a given endpoint, and a responder can answer
// what the tool sends. Each wait that finds nothing lets 100 ms pass.
class CScriptedNetwork : public CFakeSocketMaster
{
public:
    explicit CScriptedNetwork(CFakeClock& Clock) : m_Clock(Clock) {}

    // Delivers Data from From to the socket bound to To, once the clock
    // reaches AtMs (at once if it has).
    void At(uint64_t AtMs, IPEndpoint_t To, const std::vector<uint8_t>& Data, IPEndpoint_t From)
    {
        m_Timed.push_back({AtMs, To, Data, From});
    }
    void Now(IPEndpoint_t To, const std::vector<uint8_t>& Data, IPEndpoint_t From) { At(0, To, Data, From); }

    // Called with every datagram the tool sends.
    std::function<void(const Datagram_t&)> m_OnSend;

protected:
    bool BindSocket(int Socket, uint32_t Address, uint16_t Port) override
    {
        // Remembers which socket owns each endpoint, so scheduled datagrams addressed to that
        // endpoint can find it. A later bind to the same endpoint replaces the entry.
        m_Bound[{Address, Port}] = Socket;
        return CFakeSocketMaster::BindSocket(Socket, Address, Port);
    }

    bool WaitForSockets(std::vector<int>& Sockets, int TimeoutSeconds) override
    {
        // Moves every due datagram whose destination is bound into the base class's queue. One
        // whose endpoint is not bound yet stays scheduled, even when overdue, until a later wait
        // finds the bind.
        for (auto Item = m_Timed.begin(); Item != m_Timed.end();)
        {
            const auto Bound = m_Bound.find(Item->To);
            if (Item->AtMs <= m_Clock.m_Now && Bound != m_Bound.end())
            {
                Queue(Bound->second, Item->Data, Item->From);
                Item = m_Timed.erase(Item);
            }
            else
            {
                ++Item;
            }
        }
        const bool bReadable = CFakeSocketMaster::WaitForSockets(Sockets, TimeoutSeconds);
        // Only an empty wait advances time, always by 100 ms whatever TimeoutSeconds is. A tool
        // loop limited to 2 s therefore ends after about 20 empty waits.
        if (!bReadable)
            m_Clock.m_Now += 100;
        return bReadable;
    }

    bool SendDatagram(int Socket, const Datagram_t& Datagram) override
    {
        // The responder runs after the base send and sees every datagram, whatever the base
        // result.
        const bool bSent = CFakeSocketMaster::SendDatagram(Socket, Datagram);
        if (m_OnSend)
            m_OnSend(Datagram);
        return bSent;
    }

private:
    struct Timed_t
    {
        uint64_t AtMs;
        IPEndpoint_t To;
        std::vector<uint8_t> Data;
        IPEndpoint_t From;
    };

    CFakeClock& m_Clock;
    std::map<IPEndpoint_t, int> m_Bound;
    std::vector<Timed_t> m_Timed;
};
} // namespace T6CtlTest

#endif
