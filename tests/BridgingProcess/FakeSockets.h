#ifndef TESTS_BRIDGINGPROCESS_FAKESOCKETS_H
#define TESTS_BRIDGINGPROCESS_FAKESOCKETS_H

#include "fakes/CFakeSocketMaster.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Reading the fake socket master's primitive log by endpoint rather than by
// descriptor number.

inline IPEndpoint_t At(uint32_t Address, uint16_t Port)
{
    IPEndpoint_t Endpoint;
    Endpoint.Address = Address;
    Endpoint.Port = Port;
    return Endpoint;
}

// The descriptor last bound to Endpoint, or -1 if none was.
inline int BoundSocket(const CFakeSocketMaster& Sockets, const IPEndpoint_t& Endpoint)
{
    char Suffix[32];
    std::snprintf(Suffix, sizeof(Suffix), ", 0x%x:%u)", static_cast<unsigned>(Endpoint.Address),
                  static_cast<unsigned>(Endpoint.Port));
    int Socket = -1;
    for (const std::string& Call : Sockets.CallsOf("BindSocket"))
    {
        if (Call.size() > std::string(Suffix).size() &&
            Call.compare(Call.size() - std::string(Suffix).size(), std::string::npos, Suffix) == 0)
            Socket = std::stoi(Call.substr(std::string("BindSocket(").size()));
    }
    return Socket;
}

inline std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> List)
{
    return std::vector<uint8_t>(List);
}

#endif
