#ifndef KBRIDGE_STATIONMONITOR_H
#define KBRIDGE_STATIONMONITOR_H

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
// Every call blocks: the files are read afresh each time, and an ARP miss runs
// a ping that may take a second.
class CStationMonitor
{
public:
    static constexpr const char* c_DefaultArpFile = "/proc/net/arp";
    // Longest line of the station file that is looked at; a longer line is cut
    // there and the rest of it is skipped, never read as a line of its own.
    static constexpr size_t c_StationLineLimit = 126;
    // The same for ARP table lines, which are well under 100 characters.
    static constexpr size_t c_ArpLineLimit = 255;

    // Reads StationFile (may be empty: then no station is ever found) and the
    // system's ARP table, and pings through the system shell.
    explicit CStationMonitor(std::string StationFile);
    // Reads ArpFile as the ARP table and runs the ping through pShell, which
    // must not be null and becomes the monitor's.
    CStationMonitor(std::string StationFile, std::string ArpFile, std::unique_ptr<IShell> pShell);

    // The MAC address text of the first ARP table line whose first field is
    // exactly DottedAddress, or an empty text if there is none or the table
    // cannot be read. A line is an entry only if it has at least four
    // whitespace-separated fields and its fourth field (the MAC) has at most
    // 17 characters; other lines are skipped. An incomplete entry's all-zero
    // MAC is returned like any other.
    std::string ArpLookup(const std::string& DottedAddress) const;

    // The MAC address text of Address (most significant byte = first octet),
    // or an empty text if none is known.
    //
    // A cached result is returned without reading the ARP table. Otherwise the
    // ARP table is read; on a miss "ping -c 1 -w 1 A.B.C.D > /dev/null" runs
    // through the shell and the table is read once more. A non-empty result
    // is cached for the life of the monitor; a miss is not, so the next call
    // pings again.
    std::string GetStationMac(uint32_t Address);

    // True, with Signal set, if the station file has a signal average for the
    // station Mac (compared case-insensitively): the first " signal avg: "
    // line after a "Station <Mac>" line and before the next "Station " line.
    // False if Mac is empty, the file cannot be read, or no such line exists.
    // Prints "Found station ..." for every station line and "ZRT signal
    // strength N" for the value found to standard output.
    bool ReadStationSignal(const std::string& Mac, int& Signal) const;

private:
    std::string m_StationFile;
    std::string m_ArpFile;
    std::unique_ptr<IShell> m_pShell;
    std::map<uint32_t, std::string> m_MacCache;
};

#endif
