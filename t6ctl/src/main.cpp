// t6ctl: the service tool for the Wi-Fi module.
#include "CLinuxFileReader.h"
#include "CLinuxSocketMaster.h"
#include "CommandLine.h"
#include "LinuxPlatform.h"
#include "Tool.h"

#include <iostream>

// Parses the arguments after the program name. Help goes to standard output with the success code,
// and an error goes to standard error with a "t6ctl: " prefix and the usage code. Otherwise it
// bundles the Linux socket, clock, console, HTTP, network and file objects into one platform and
// returns the tool's result for the parsed invocation.
int main(int argc, char** argv)
{
    using namespace T6Ctl;
    const ParseResult_t Parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (Parsed.Outcome == ParseResult_t::e_Help)
    {
        std::cout << Parsed.Text;
        return c_Exit_Success;
    }
    if (Parsed.Outcome == ParseResult_t::e_Error)
    {
        std::cerr << "t6ctl: " << Parsed.Text << "\n";
        return c_Exit_Usage;
    }

    CLinuxSocketMaster Sockets(0);
    CLinuxClock Clock;
    CLinuxConsole Console;
    CLinuxHttpServer Http;
    CLinuxNetworkInfo Network;
    Pakunwrap::CLinuxFileReader Files;
    ToolPlatform_t Platform{Sockets, Clock, Console, Http, Network, Files};
    return CTool(Platform).Run(Parsed.Invocation);
}
