#ifndef PAKUNWRAP_COMMANDLINE_H
#define PAKUNWRAP_COMMANDLINE_H

#include "ConfigData.h"

#include <string>

namespace Pakunwrap
{
// Parses argv into Config, the process name included. Throws if the parser
// rejects the command line: an unknown option, a missing value or a value
// that does not convert.
void ParseCommandLine(int argc, const char* const* argv, ConfigData_t& Config);

// The parser's usage text for ProcessName.
std::string UsageText(const std::string& ProcessName);
} // namespace Pakunwrap

#endif
