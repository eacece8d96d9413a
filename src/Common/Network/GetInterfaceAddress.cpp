/*
 * Reads the system's interface-address list and returns the IPv4 address and netmask, in host
 * order, of the first entry with the given name.
 */
#include "GetInterfaceAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace
{
uint32_t HostOrder(const sockaddr* pAddress)
{
    if (pAddress == nullptr)
    {
        // A missing address, such as an absent netmask, becomes 0.
        return 0;
    }
    // The cast holds because only AF_INET entries reach here.
    return ntohl(reinterpret_cast<const sockaddr_in*>(pAddress)->sin_addr.s_addr);
}
} // namespace

bool GetInterfaceAddress(const std::string& Name, IFDetails_t& Details)
{
    ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0)
    {
        return false;
    }

    bool bFound = false;
    for (const ifaddrs* pEntry = pList; pEntry != nullptr; pEntry = pEntry->ifa_next)
    {
        if (pEntry->ifa_addr != nullptr && pEntry->ifa_addr->sa_family == AF_INET && pEntry->ifa_name != nullptr &&
            Name == pEntry->ifa_name)
        {
            Details.Address = HostOrder(pEntry->ifa_addr);
            Details.Netmask = HostOrder(pEntry->ifa_netmask);
            bFound = true;
            // The first matching entry wins; later ones are ignored.
            break;
        }
    }
    // The list is freed whether or not a match was found.
    freeifaddrs(pList);
    return bFound;
}
