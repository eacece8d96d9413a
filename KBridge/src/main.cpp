#include "BridgeStartup.h"
#include "BridgingProcess.h"
#include "LinuxDaemonHost.h"

#include <iostream>

int main(int argc, const char** argv)
{
    CLinuxDaemonHost Host;
    return RunBridgeStartup(argc, argv, Host, std::cout,
                            [](const BridgeOptions_t& Options, const IFDetails_t& Wired, const IFDetails_t& Wireless)
                            {
                                CBridgingProcess Process(Wired, Wireless, Options.StationFile, Options.NotifyPort,
                                                         Options.Verbose);
                                if (!Process.Start())
                                {
                                    return 1;
                                }
                                for (;;)
                                {
                                    Process.Process();
                                }
                            });
}
