#ifndef COMMON_NETWORK_ADDRESSTEXT_H
#define COMMON_NETWORK_ADDRESSTEXT_H

#include "NetworkTypes.h"

#include <cstdint>
#include <string>

// Dotted forms for log lines and commands: "192.0.2.1" and "192.0.2.1:5800",
// first octet first (the address's most significant byte).
std::string DottedAddress(uint32_t Address);
std::string EndpointText(uint32_t Address, uint16_t Port);
std::string EndpointText(const IPEndpoint_t& Endpoint);

#endif
