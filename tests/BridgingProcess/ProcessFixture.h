#ifndef TESTS_BRIDGINGPROCESS_PROCESSFIXTURE_H
#define TESTS_BRIDGINGPROCESS_PROCESSFIXTURE_H

#include "BridgingProcess.h"
#include "FakeSockets.h"
#include "fakes/CFakeMonotonicClock.h"
#include "fakes/CFakeShell.h"
#include "fakes/CFakeSystemLog.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

constexpr uint32_t c_W = 0xC0000201;       // 192.0.2.1, the module's wired address
constexpr uint32_t c_L = 0xC6336401;       // 198.51.100.1, its wireless address
constexpr uint32_t c_Display = 0xC0000202; // 192.0.2.2
// Announcements arrive at this group and are relayed to c_AllHosts, both on port 5800.
const IPEndpoint_t c_SystemGroup = At(0xE8010101, 5800);
const IPEndpoint_t c_AllHosts = At(0xE0000001, 5800);

inline uint32_t Read32(const std::vector<uint8_t>& Data, size_t Offset)
{
    return static_cast<uint32_t>(Data[Offset]) | (static_cast<uint32_t>(Data[Offset + 1]) << 8) |
           (static_cast<uint32_t>(Data[Offset + 2]) << 16) | (static_cast<uint32_t>(Data[Offset + 3]) << 24);
}

inline uint16_t Read16(const std::vector<uint8_t>& Data, size_t Offset)
{
    return static_cast<uint16_t>(Data[Offset] | (Data[Offset + 1] << 8));
}

// A radar's ServiceInfo_t announcement (node id 0x0BADCAFE).
inline std::vector<uint8_t> Announcement(uint32_t DataAddress, uint16_t DataPort, uint32_t ControlAddress,
                                         uint16_t ControlPort, uint32_t ServiceType = 40)
{
    // Thirty-six zero bytes with the node id at 4, service type at 8, data address and port at 20
    // and 24, and control address and port at 28 and 32.
    std::vector<uint8_t> Data(36, 0);
    const auto Put32 = [&Data](size_t Offset, uint32_t Value)
    {
        for (int i = 0; i < 4; ++i)
            Data[Offset + i] = static_cast<uint8_t>(Value >> (8 * i));
    };
    Put32(4, 0x0BADCAFE);
    Put32(8, ServiceType);
    Put32(20, DataAddress);
    Data[24] = static_cast<uint8_t>(DataPort);
    Data[25] = static_cast<uint8_t>(DataPort >> 8);
    Put32(28, ControlAddress);
    Data[32] = static_cast<uint8_t>(ControlPort);
    Data[33] = static_cast<uint8_t>(ControlPort >> 8);
    return Data;
}

// A bridging process on fake sockets, clock and log, with station monitors
// reading a fixture ARP table and a fake shell.
class BridgingProcessTest : public ::testing::Test
{
protected:
    void Create(uint16_t NotifyPort = 0, const std::string& StationFile = "", uint32_t StartTime = 0)
    {
        BridgePlatform_t Platform;
        auto pSockets = std::make_unique<CFakeSocketMaster>();
        auto pClock = std::make_unique<CFakeMonotonicClock>();
        auto pLog = std::make_unique<CFakeSystemLog>();
        // These point into objects the process owns once Platform is moved in, so they are valid
        // only while m_pProcess lives, and a later Create overwrites them with the new fakes.
        m_pSockets = pSockets.get();
        m_pClock = pClock.get();
        m_pLog = pLog.get();
        m_pClock->Now = StartTime;
        Platform.pSocketMaster = std::move(pSockets);
        Platform.pClock = std::move(pClock);
        Platform.pLog = std::move(pLog);
        // Each monitor gets the fixture's ARP file, a fake shell of its own, and whatever m_pClock
        // holds when the lambda runs.
        Platform.MakeStationMonitor = [this](const std::string& Path)
        { return std::make_unique<CStationMonitor>(Path, m_ArpFile, std::make_unique<CFakeShell>(), m_pClock, 0); };
        IFDetails_t Wired;
        Wired.Address = c_W;
        Wired.Netmask = 0xFFFFFF00;
        IFDetails_t Wireless;
        Wireless.Address = c_L;
        Wireless.Netmask = 0xFFFFFF00;
        m_pProcess = std::make_unique<CBridgingProcess>(Wired, Wireless, StationFile, NotifyPort, std::move(Platform));
    }

    void CreateAndStart(uint16_t NotifyPort = 0, const std::string& StationFile = "")
    {
        Create(NotifyPort, StationFile);
        ASSERT_TRUE(m_pProcess->Start());
    }

    // Puts Data on the socket bound at Local, as sent by From, and turns the
    // process once. Returns what was sent meanwhile.
    std::vector<Datagram_t> Deliver(const IPEndpoint_t& Local, const std::vector<uint8_t>& Data,
                                    const IPEndpoint_t& From)
    {
        // If nothing is bound at Local, Socket is -1 and the EXPECT_GE below fails the test.
        const int Socket = BoundSocket(*m_pSockets, Local);
        EXPECT_GE(Socket, 0) << "nothing bound at " << std::hex << Local.Address << std::dec << ":" << Local.Port;
        // Sent grows over the whole test; its size before the turn lets the return hold only this
        // turn's sends.
        const size_t Before = m_pSockets->Sent().size();
        m_pSockets->Queue(Socket, Data, From);
        m_pProcess->Process();
        return std::vector<Datagram_t>(m_pSockets->Sent().begin() + static_cast<long>(Before),
                                       m_pSockets->Sent().end());
    }

    std::vector<Datagram_t> Announce(uint32_t Radar, uint32_t DataAddress, uint16_t DataPort, uint16_t ControlPort,
                                     uint32_t ServiceType = 40)
    {
        // The radar is both the announcement's control address and its source, sending from port
        // 5800.
        return Deliver(c_SystemGroup, Announcement(DataAddress, DataPort, Radar, ControlPort, ServiceType),
                       At(Radar, 5800));
    }

    // The relayed announcement among Sent; fails the test if there is none.
    static std::vector<uint8_t> Relayed(const std::vector<Datagram_t>& Sent)
    {
        for (const Datagram_t& Datagram : Sent)
        {
            if (Datagram.To == c_AllHosts)
                return Datagram.Data;
        }
        ADD_FAILURE() << "no announcement relayed";
        // A zeroed message of announcement size keeps callers that index into the result in bounds
        // after the failure.
        return std::vector<uint8_t>(36, 0);
    }

    static size_t CountTo(const std::vector<Datagram_t>& Sent, const IPEndpoint_t& To)
    {
        size_t Found = 0;
        for (const Datagram_t& Datagram : Sent)
            Found += Datagram.To == To ? 1 : 0;
        return Found;
    }

    CScratchDirectory m_Directory;
    const std::string m_ArpFile = m_Directory.Write("arp", "IP address HW type Flags HW address Mask Device\n"
                                                           "198.51.100.23 0x1 0x2 02:00:00:00:00:17 * wlan0\n");
    CFakeSocketMaster* m_pSockets = nullptr;
    CFakeMonotonicClock* m_pClock = nullptr;
    CFakeSystemLog* m_pLog = nullptr;
    std::unique_ptr<CBridgingProcess> m_pProcess;
};

#endif
