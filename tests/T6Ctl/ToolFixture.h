/*
 * Shared helpers for tests that run the whole tool: constants for the module's addresses and node
 * id, builders that encode Kelvara messages to bytes, and ToolFixture, which wires the fakes into
 * one ToolPlatform_t. A test schedules datagrams on m_Network, calls Run with command-line words,
 * then inspects the exit status, the console text and what was sent. Run builds a fresh CTool on
 * each call while the fakes, the clock and the scheduled traffic persist. A second Run in the same
 * test therefore continues from the time the first one reached.
 */
#ifndef TESTS_T6CTL_TOOLFIXTURE_H
#define TESTS_T6CTL_TOOLFIXTURE_H

#include "CommandLine.h"
#include "FakeToolPlatform.h"
#include "KelvaraMessages.h"
#include "ProtocolEndpoints.h"
#include "Tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace T6CtlTest
{
constexpr uint32_t c_Module = 0xC0000201; // 192.0.2.1
constexpr uint32_t c_NodeId = 0xCBC4D239;
const IPEndpoint_t c_ModuleControl{c_Module, 5190};
const IPEndpoint_t c_ModuleTx{c_Module, 40000};
const IPEndpoint_t c_ToolRequests{0xC0000202, 0};

template <typename Message>
std::vector<uint8_t> Bytes(const Message& Msg)
{
    // Copies GetSize bytes starting at GetData into a new vector.
    return std::vector<uint8_t>(Msg.GetData(), Msg.GetData() + Msg.GetSize());
}

inline std::vector<uint8_t> ServiceInfo(uint32_t NodeId, uint32_t ServiceType, IPEndpoint_t Control, IPEndpoint_t Data)
{
    CKelvaraMsg<ServiceInfo_t> Msg;
    Msg.Body().SetNodeId(NodeId);
    Msg.Body().SetServiceType(ServiceType);
    Msg.Body().SetControlAddress(Control.Address);
    Msg.Body().SetControlPort(Control.Port);
    Msg.Body().SetDataAddress(Data.Address);
    Msg.Body().SetDataPort(Data.Port);
    return Bytes(Msg);
}

// 41 is the service type these tests use for a module. Types 40 and 42 are tabled as radars, and
// 43 as neither.
inline std::vector<uint8_t> ModuleServiceInfo(uint32_t NodeId = c_NodeId, uint32_t Address = c_Module)
{
    return ServiceInfo(NodeId, 41, {Address, 5190}, T6Ctl::c_ModuleDataEndpoint);
}

// The model code is always 77, which the tests expect back in the module table.
inline std::vector<uint8_t> UnitInfo(uint32_t NodeId, const std::string& Name)
{
    CKelvaraMsg<UnitInfo_t> Msg;
    Msg.Body().SetNodeId(NodeId);
    Msg.Body().SetModelCode(77);
    Msg.Body().SetUnitName(Name);
    return Bytes(Msg);
}

inline std::vector<uint8_t> UpdateStatus(uint32_t NodeId, uint32_t Status)
{
    CKelvaraMsg<SystemUpdateStatus_t> Msg;
    Msg.Body().SetNodeId(NodeId);
    Msg.Body().SetStatus(Status);
    return Bytes(Msg);
}

inline uint32_t IdOf(const Datagram_t& Datagram)
{
    // ReadMessageId's result is ignored; Id starts at 0 for the case where nothing is written.
    uint32_t Id = 0;
    ReadMessageId(Datagram, Id);
    return Id;
}

class ToolFixture : public ::testing::Test
{
protected:
    // Parses and runs Arguments; a usage error is returned as the parser's
    // exit status with its text on the console's error stream.
    int Run(const std::vector<std::string>& Arguments)
    {
        const auto Parsed = T6Ctl::ParseCommandLine(Arguments);
        if (Parsed.Outcome != T6Ctl::ParseResult_t::e_Run)
        {
            m_Console.m_Err << Parsed.Text;
            return T6Ctl::c_Exit_Usage;
        }
        // Each Run gets a new CTool over the same m_Platform.
        T6Ctl::CTool Tool(m_Platform);
        return Tool.Run(Parsed.Invocation);
    }

    // The module announces itself every second from the start.
    void AnnounceModule(uint32_t NodeId = c_NodeId, uint32_t Address = c_Module, uint64_t UntilMs = 20000)
    {
        // By default there are twenty rounds, at 0, 1000 and so on up to 19000 ms. Each round
        // sends a service info and a unit info from port 40000 of the module's address.
        for (uint64_t At = 0; At < UntilMs; At += 1000)
        {
            m_Network.At(At, T6Ctl::c_AnnouncementEndpoint, ModuleServiceInfo(NodeId, Address), {Address, 40000});
            m_Network.At(At, T6Ctl::c_AnnouncementEndpoint, UnitInfo(NodeId, "Kelvara_T6"), {Address, 40000});
        }
    }

    // What the tool sent, by message id.
    std::vector<Datagram_t> SentWithId(uint32_t Id) const
    {
        std::vector<Datagram_t> Found;
        for (const auto& Datagram : m_Network.Sent())
        {
            if (IdOf(Datagram) == Id)
                Found.push_back(Datagram);
        }
        return Found;
    }

    std::string Out() const { return m_Console.m_Out.str(); }
    std::string Err() const { return m_Console.m_Err.str(); }

    CFakeClock m_Clock;
    CScriptedNetwork m_Network{m_Clock};
    CFakeConsole m_Console;
    CFakeHttpServer m_Http;
    CFakeNetworkInfo m_NetworkInfo;
    CFakeFileReader m_Files;
    // Declared last because it takes references to the fakes above, which must already be
    // constructed. For the same reason m_Network follows m_Clock.
    T6Ctl::ToolPlatform_t m_Platform{m_Network, m_Clock, m_Console, m_Http, m_NetworkInfo, m_Files};
};
} // namespace T6CtlTest

#endif
