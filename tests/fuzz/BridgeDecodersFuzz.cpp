// One datagram from the Wi-Fi side through each of the bridge's decoders:
// the radars' announcements (system), a radar's data stream (with the
// station monitor on fixed tables) and its control stream.
#include "FuzzInput.h"
#include "IRadarRegistry.h"
#include "KelvaraControlDecoder.h"
#include "KelvaraDataDecoder.h"
#include "KelvaraSystemDecoder.h"
#include "StationMonitor.h"
#include "fakes/CFakeMonotonicClock.h"
#include "fakes/CFakeShell.h"
#include "fakes/CFakeSystemLog.h"

#include <memory>
#include <string>

namespace
{
// Bridges every second radar it is told of.
class CAlternatingRegistry : public IRadarRegistry
{
public:
    // Counts every call and accepts only the even ones, so the first radar reported is refused,
    // the second bridged, and so on, and both answers reach the system decoder.
    bool RadarFound(uint32_t, uint32_t, uint16_t, uint32_t, uint16_t) override { return (++m_Calls % 2) == 0; }

private:
    unsigned m_Calls = 0;
};

const char c_Arp[] = "IP address       HW type     Flags       HW address            Mask     Device\n"
                     "198.51.100.2     0x1         0x2         02:00:00:00:00:02     *        wlan0\n";
const char c_Stations[] = "Station 02:00:00:00:00:02 (on wlan0)\n\tsignal:  \t-50 dBm\n\tsignal avg:\t-48 dBm\n";

// The sender is the ARP table's one entry, so the data decoder's station monitor can find a
// station for it.
Datagram_t MakeDatagram(const uint8_t* pData, size_t Size)
{
    Datagram_t Datagram;
    Datagram.Valid = true;
    Datagram.Data.assign(pData, pData + Size);
    Datagram.From = IPEndpoint_t{0xC6336402, 5800}; // 198.51.100.2
    Datagram.To = IPEndpoint_t{0xE8010101, 5800};
    return Datagram;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size)
{
    // Each file is written once, at the first input, and its path is kept for the life of the
    // process; later inputs reuse it.
    static const std::string Arp = []
    {
        const std::string Path = FuzzInput::ScratchFile("arp");
        FuzzInput::WriteFile(Path, reinterpret_cast<const uint8_t*>(c_Arp), sizeof c_Arp - 1);
        return Path;
    }();
    static const std::string Stations = []
    {
        const std::string Path = FuzzInput::ScratchFile("stations");
        FuzzInput::WriteFile(Path, reinterpret_cast<const uint8_t*>(c_Stations), sizeof c_Stations - 1);
        return Path;
    }();

    CAlternatingRegistry Registry;
    CKelvaraSystemDecoder System(&Registry);
    // The same bytes go through the same decoder and registry twice, so a repeated announcement
    // also meets the registry's other answer.
    Datagram_t ToSystem = MakeDatagram(pData, Size);
    System.ProcessMessage(ToSystem);
    Datagram_t Again = MakeDatagram(pData, Size);
    System.ProcessMessage(Again);

    // Static, so one clock outlives every monitor built on it across inputs.
    static CFakeMonotonicClock Clock;
    CKelvaraDataDecoder Data(
        Stations, std::make_unique<CStationMonitor>(Stations, Arp, std::make_unique<CFakeShell>(), &Clock, 0));
    // Each decoder gets a datagram freshly built from the input, so nothing one decoder does to
    // its copy reaches the next.
    Datagram_t ToData = MakeDatagram(pData, Size);
    Data.ProcessMessage(ToData);

    CFakeSystemLog Log;
    CKelvaraControlDecoder Control(&Log);
    Datagram_t ToControl = MakeDatagram(pData, Size);
    Control.ProcessMessage(ToControl);
    return 0;
}
