/*
 * Starts the bridge: RunBridgeStartup gets the command line, the Linux host and standard output,
 * plus a lambda that builds the bridging process from the running options and both interfaces and
 * drives it.
 */
#include "BridgeStartup.h"
#include "BridgingProcess.h"
#include "LinuxBridgePlatform.h"
#include "LinuxDaemonHost.h"

#include <iostream>

int main(int argc, const char** argv)
{
    CLinuxDaemonHost Host("KBridge", c_LogLineLimit);
    BridgeOptions_t Options;
    return RunBridgeStartup(argc, argv, Options, Host, std::cout,
                            [](const BridgeOptions_t& Running, const IFDetails_t& Wired, const IFDetails_t& Wireless)
                            {
                                CBridgingProcess Process(Wired, Wireless, Running.StationFile, Running.NotifyPort,
                                                         MakeLinuxBridgePlatform(Running.Verbose));
                                // Only a failed start returns, with 1.
                                if (!Process.Start())
                                {
                                    return 1;
                                }
                                // After a good start the loop has no exit.
                                for (;;)
                                {
                                    Process.Process();
                                }
                            });
}
