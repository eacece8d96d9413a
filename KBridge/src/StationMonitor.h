#ifndef KBRIDGE_STATIONMONITOR_H
#define KBRIDGE_STATIONMONITOR_H

#include "IMonotonicClock.h"
#include "IShell.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Finds the Wi-Fi signal average of the station behind an IPv4 address: the
// address's MAC comes from the kernel's ARP table (a ping fills the table when
// the address is missing), and the signal average from a station file that
// holds the wireless tool's station dump and is kept up to date by something
// outside the bridge. One monitor serves one radar's data stream and lives as
// long as that radar is bridged.
//
// It runs on the relays' thread, so no call waits for the network: the files
// are read afresh each time (a few milliseconds at most), and an ARP miss
// starts a ping that runs on its own; the address is found at a later call,
// once the ping has filled the table.
class CStationMonitor
{
public:
    // Longest line of the station file that is looked at; a longer line is cut
    // there and the rest of it is skipped, never read as a line of its own.
    static constexpr size_t c_StationLineLimit = 126;
    // The same for ARP table lines, which are well under 100 characters.
    static constexpr size_t c_ArpLineLimit = 255;

    // A missed address is pinged again only after this long; and however
    // many addresses miss, pings start at most this often.
    static constexpr uint32_t c_PingRetryMs = 10000;
    static constexpr uint32_t c_PingIntervalMs = 1000;
    // Missed addresses remembered; beyond them the longest-remembered one
    // is forgotten.
    static constexpr size_t c_MaxRememberedMisses = 16;

    // Reads StationFile (may be empty: then no station is ever found) and
    // ArpFile as the ARP table, and runs the ping through pShell, which must
    // not be null and becomes the monitor's. pClock (not owned, must outlive
    // the monitor) times the pings. Verbosity 1 or more prints what the
    // station file gives to standard output.
    CStationMonitor(std::string StationFile, std::string ArpFile, std::unique_ptr<IShell> pShell,
                    IMonotonicClock* pClock, int Verbosity);

    // The MAC address text of the first ARP table line whose first field is
    // exactly DottedAddress, or an empty text if there is none or the table
    // cannot be read. A line is an entry only if it has at least four
    // whitespace-separated fields and its fourth field (the MAC) has at most
    // 17 characters; other lines are skipped. An incomplete entry's all-zero
    // MAC is returned like any other.
    std::string ArpLookup(const std::string& DottedAddress) const;

    // The MAC address text of Address (most significant byte = first octet),
    // or an empty text if none is known yet.
    //
    // A cached result is returned without reading the ARP table. Otherwise the
    // ARP table is read; an entry whose MAC is all zeros (the kernel is still
    // resolving the address, or gave up) counts as a miss. A found MAC is
    // cached for the life of the monitor. On a miss, unless Address was
    // pinged less than c_PingRetryMs ago or any address less than
    // c_PingIntervalMs ago, "ping -c 1 -w 1 A.B.C.D > /dev/null &" is started
    // through the shell, which returns without waiting for the ping.
    std::string GetStationMac(uint32_t Address);

    // True, with Signal set, if the station file has a signal average for the
    // station Mac (compared case-insensitively): the first " signal avg: "
    // line after a "Station <Mac>" line and before the next "Station " line.
    // False if Mac is empty, the file cannot be read, or no such line exists.
    // At verbosity 1 or more, prints "Found station ..." for every station
    // line and "ZRT signal strength N" for the value found to standard output.
    bool ReadStationSignal(const std::string& Mac, int& Signal) const;

private:
    std::string m_StationFile;
    std::string m_ArpFile;
    std::unique_ptr<IShell> m_pShell;
    IMonotonicClock* m_pClock;
    int m_Verbosity;
    std::map<uint32_t, std::string> m_MacCache;
    // Addresses pinged without success so far, and when.
    std::map<uint32_t, uint32_t> m_Pinged;
    bool m_bPinged = false;
    uint32_t m_LastPing = 0;

    void PingInBackground(uint32_t Address, const std::string& Dotted);
};

#endif
