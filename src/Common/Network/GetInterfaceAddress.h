#ifndef COMMON_NETWORK_GETINTERFACEADDRESS_H
#define COMMON_NETWORK_GETINTERFACEADDRESS_H

#include "NetworkTypes.h"

#include <string>

// Looks Name up in the system's interface-address list, in the list's order,
// and takes the first IPv4 entry whose name equals Name exactly: fills Details
// with its address and netmask (host order) and returns true. False, with
// Details untouched, when there is no such entry or the list cannot be read.
bool GetInterfaceAddress(const std::string& Name, IFDetails_t& Details);

#endif
