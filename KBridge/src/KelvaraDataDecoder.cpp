/*
 * Fills in a radar's unfilled signal strength reports, in place, with the signal the station
 * monitor reads for the sender's station. Any other datagram returns after the size and id test.
 */
#include "KelvaraDataDecoder.h"

#include "CKelvaraMsg.h"
#include "KelvaraMessageIds.h"
#include "RadarMessages.h"
#include "VexAssert.h"

#include <cstring>
#include <utility>

CKelvaraDataDecoder::CKelvaraDataDecoder(std::string StationFile, std::unique_ptr<CStationMonitor> pMonitor)
    : m_StationFile(std::move(StationFile)), m_pMonitor(std::move(pMonitor))
{
    VEX_ASSERT(m_pMonitor, "src/KelvaraDataDecoder");
}

void CKelvaraDataDecoder::ProcessMessage(Datagram_t& Datagram)
{
    // The size first: this runs for every datagram of the radar's stream.
    uint32_t Id = 0;
    if (Datagram.Data.size() != WifiSignalStrength_t::c_Size || !ReadMessageId(Datagram, Id) ||
        Id != c_MsgId_WifiSignalStrength)
    {
        return;
    }
    if (m_StationFile.empty())
    {
        Datagram.Valid = false;
        return;
    }

    CKelvaraMsg<WifiSignalStrength_t> Report(Datagram);
    WifiSignalStrength_t& Body = Report.Body();
    // A report that is already filled is relayed as it was sent.
    if (Body.GetFilled() != 0)
    {
        return;
    }
    // The station is looked up by the datagram's source address. When no MAC is found, the report
    // passes unfilled.
    const std::string Mac = m_pMonitor->GetStationMac(Datagram.From.Address);
    if (Mac.empty())
    {
        return;
    }
    int Signal = 0;
    if (!m_pMonitor->ReadStationSignal(Mac, Signal))
    {
        return;
    }
    Body.SetFilled(1);
    Body.SetSignal(Signal);
    // The edits are made in Report's own buffer. They reach the relayed datagram only through this
    // copy, and the first check makes its size exactly c_Size.
    std::memcpy(Datagram.Data.data(), Report.GetData(), WifiSignalStrength_t::c_Size);
}
