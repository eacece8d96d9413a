/*
 * Linux implementations of the tool's clock, console and interface lookup. The console constructor
 * installs handlers so that SIGINT and SIGTERM only raise a process-wide flag, which Interrupted
 * reads. Because those handlers lack SA_RESTART, a blocking wait returns early and the caller gets
 * to check the flag. The clock reports monotonic milliseconds. DefaultInterface asks the kernel
 * which local address would route to the announcement group, then walks the host's interface list
 * for the interface holding that address.
 */
#include "LinuxPlatform.h"

#include "GetInterfaceAddress.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <ctime>
#include <ifaddrs.h>
#include <iostream>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace T6Ctl
{
namespace
{
// Written only by the signal handler and read by Interrupted; volatile sig_atomic_t keeps the
// handler's store visible to the main flow. It is never reset, so an interrupt stays seen for the
// rest of the run.
volatile std::sig_atomic_t s_bInterrupted = 0;

void OnSignal(int)
{
    s_bInterrupted = 1;
}
} // namespace

uint64_t CLinuxClock::NowMs()
{
    timespec Now{};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    // Whole seconds times 1000 plus the nanoseconds cut to milliseconds: tv_sec 5 and tv_nsec
    // 2,750,000 give 5002.
    return static_cast<uint64_t>(Now.tv_sec) * 1000u + static_cast<uint64_t>(Now.tv_nsec) / 1000000u;
}

CLinuxConsole::CLinuxConsole()
{
    // No SA_RESTART: the signal must end the wait in poll at once.
    struct sigaction Action = {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    sigaction(SIGINT, &Action, nullptr);
    sigaction(SIGTERM, &Action, nullptr);
    // A closed pipe on standard output ends writes with an error, not the
    // program in the middle of a conversation with the module.
    std::signal(SIGPIPE, SIG_IGN);
}

std::ostream& CLinuxConsole::Out()
{
    return std::cout;
}

std::ostream& CLinuxConsole::Err()
{
    return std::cerr;
}

bool CLinuxConsole::IsTerminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

bool CLinuxConsole::ReadLine(std::string& Line)
{
    return static_cast<bool>(std::getline(std::cin, Line));
}

bool CLinuxConsole::Interrupted()
{
    return s_bInterrupted != 0;
}

bool CLinuxNetworkInfo::FindInterface(const std::string& Name, IFDetails_t& Details)
{
    return GetInterfaceAddress(Name, Details);
}

bool CLinuxNetworkInfo::DefaultInterface(std::string& Name, IFDetails_t& Details)
{
    // Connecting a datagram socket sends nothing; it makes the kernel pick
    // the route, whose source address names the interface.
    const int Socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        return false;
    sockaddr_in Group{};
    Group.sin_family = AF_INET;
    Group.sin_port = htons(5800);
    Group.sin_addr.s_addr = htonl(0xE0000001);
    sockaddr_in Local{};
    socklen_t Length = sizeof Local;
    // The steps run in order and stop at the first failure; a source address of zero after
    // getsockname also counts as no route.
    const bool bRouted = connect(Socket, reinterpret_cast<sockaddr*>(&Group), sizeof Group) == 0 &&
                         getsockname(Socket, reinterpret_cast<sockaddr*>(&Local), &Length) == 0 &&
                         Local.sin_addr.s_addr != 0;
    // Closed before the interface scan so that neither of the later early returns leaves it open.
    close(Socket);
    if (!bRouted)
        return false;

    ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0)
        return false;
    bool bFound = false;
    // Stops at the first IPv4 entry holding the routed source address; entries without an address
    // or a name are skipped.
    for (const ifaddrs* pEntry = pList; pEntry != nullptr && !bFound; pEntry = pEntry->ifa_next)
    {
        if (pEntry->ifa_addr == nullptr || pEntry->ifa_addr->sa_family != AF_INET || pEntry->ifa_name == nullptr)
            continue;
        const auto* pAddress = reinterpret_cast<const sockaddr_in*>(pEntry->ifa_addr);
        if (pAddress->sin_addr.s_addr != Local.sin_addr.s_addr)
            continue;
        Name = pEntry->ifa_name;
        // Address and netmask are stored in host byte order; an entry without a netmask gets 0.
        Details.Address = ntohl(pAddress->sin_addr.s_addr);
        Details.Netmask =
            pEntry->ifa_netmask ? ntohl(reinterpret_cast<const sockaddr_in*>(pEntry->ifa_netmask)->sin_addr.s_addr) : 0;
        bFound = true;
    }
    freeifaddrs(pList);
    return bFound;
}
} // namespace T6Ctl
