/*
 * Formats host-order IPv4 addresses and endpoints as dotted text, most significant byte first.
 */
#include "AddressText.h"

#include <cstdio>

std::string DottedAddress(uint32_t Address)
{
    char Text[16];
    std::snprintf(Text, sizeof(Text), "%u.%u.%u.%u", static_cast<unsigned>(Address >> 24),
                  static_cast<unsigned>((Address >> 16) & 0xFFu), static_cast<unsigned>((Address >> 8) & 0xFFu),
                  static_cast<unsigned>(Address & 0xFFu));
    return Text;
}

std::string EndpointText(uint32_t Address, uint16_t Port)
{
    return DottedAddress(Address) + ":" + std::to_string(Port);
}

std::string EndpointText(const IPEndpoint_t& Endpoint)
{
    return EndpointText(Endpoint.Address, Endpoint.Port);
}
