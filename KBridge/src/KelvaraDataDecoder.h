#ifndef KBRIDGE_KELVARADATADECODER_H
#define KBRIDGE_KELVARADATADECODER_H

#include "IMessageActor.h"
#include "StationMonitor.h"

#include <memory>
#include <string>

// The actor of a radar's data bridge (wireless to wired). It completes the
// radar's signal strength reports (WifiSignalStrength_t, exactly 12 bytes,
// Filled 0) with the station's signal average from the station file; every
// other datagram passes untouched. Without a station file the reports are
// dropped; a report whose station or signal cannot be found passes
// unfilled.
//
// Looking a report up reads two small files and never waits for a ping (see
// CStationMonitor); other datagrams cost a size comparison.
class CKelvaraDataDecoder : public IMessageActor
{
public:
    // StationFile may be empty (no signal service). pMonitor must not be
    // null and becomes the decoder's; it should read the same station file.
    CKelvaraDataDecoder(std::string StationFile, std::unique_ptr<CStationMonitor> pMonitor);

    void ProcessMessage(Datagram_t& Datagram) override;

private:
    std::string m_StationFile;
    std::unique_ptr<CStationMonitor> m_pMonitor;
};

#endif
