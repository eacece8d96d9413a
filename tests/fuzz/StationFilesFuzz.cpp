// The station file and the ARP table as the station monitor reads them; the
// input is both files' content.
#include "FuzzInput.h"
#include "StationMonitor.h"
#include "fakes/CFakeMonotonicClock.h"
#include "fakes/CFakeShell.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size)
{
    static const std::string Path = FuzzInput::ScratchFile("table");
    FuzzInput::WriteFile(Path, pData, Size);

    static CFakeMonotonicClock Clock;
    CStationMonitor Monitor(Path, Path, std::make_unique<CFakeShell>(), &Clock, 0);
    int Signal = 0;
    Monitor.ReadStationSignal("02:00:00:00:00:02", Signal);
    Monitor.ReadStationSignal("0", Signal);
    const std::string Mac = Monitor.ArpLookup("198.51.100.2");
    if (Mac.size() > 17)
        __builtin_trap();
    Monitor.GetStationMac(0xC6336402);
    return 0;
}
