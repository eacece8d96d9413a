#ifndef PAKUNWRAP_CONFIGDATA_H
#define PAKUNWRAP_CONFIGDATA_H

#include <cstdint>
#include <string>

namespace Pakunwrap
{
// The parsed command line.
struct ConfigData_t
{
    std::string Source;       // the package file (the one positional argument)
    std::string Destination;  // -o, --output; empty: derived from Source
    std::string ProcessName;  // the first command-line word after its last "/" or "\"
    bool Strip = false;       // -s, --strip
    bool NoStrip = false;     // --no-strip, overrides Strip and the payload's strip option
    uint32_t ComponentId = 0; // -c, --component; 0 means none given
    bool ShowHelp = false;    // -?, -h, --help
    bool PrintConfig = false; // -P
};
} // namespace Pakunwrap

#endif
