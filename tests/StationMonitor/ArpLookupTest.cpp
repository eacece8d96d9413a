/*
 * Table-driven tests of CStationMonitor::ArpLookup. The lookup reads the ARP table file whose path
 * is given to the constructor and returns the MAC field of the first line whose first field equals
 * the address exactly. Each lookup writes the table into a scratch file and builds a new monitor
 * over it with a fake shell and clock. Together the cases cover exact field matching, the first
 * match winning, the heading, blank lines, mixed whitespace, overlong lines and fields, binary
 * bytes, and unreadable paths giving empty text.
 */
#include "fakes/CFakeMonotonicClock.h"
#include "fakes/CFakeShell.h"
#include "support/ScratchDirectory.h"
#include "StationMonitor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using namespace std::string_literals;

// The heading line is never matched by an address, so the parser needs no rule to skip it.
const std::string c_Heading = "IP address       HW type     Flags       HW address            Mask     Device\n";

std::string Entry(const std::string& Address, const std::string& Mac)
{
    // Fields are address, type, flags, MAC, mask and device, separated by runs of spaces.
    return Address + "     0x1         0x2         " + Mac + "     *        wlan0\n";
}

struct ArpCase_t
{
    const char* Name;
    std::string Table;
    std::string Address;
    std::string Expected;
};

class ArpLookupTest : public ::testing::Test
{
protected:
    std::string Lookup(const std::string& Table, const std::string& Address)
    {
        // The table is rewritten on each call, and a new monitor is built, so no state carries
        // from one case to the next.
        const std::string ArpPath = m_Dir.Write("arp", Table);
        CStationMonitor Monitor("", ArpPath, std::make_unique<CFakeShell>(), &m_Clock, 0);
        return Monitor.ArpLookup(Address);
    }

    CScratchDirectory m_Dir;
    CFakeMonotonicClock m_Clock;
};

TEST_F(ArpLookupTest, TableOfLinesGivesTheMacOfTheExactAddressOnly)
{
    // A line of c_ArpLineLimit x's puts the entry text that follows past the limit, on the same
    // line; the case below expects that tail not to match.
    const std::string Padding(CStationMonitor::c_ArpLineLimit, 'x');
    // The ""s literal keeps the embedded NUL bytes in the binary junk case. The incomplete entry
    // case shows that ArpLookup returns an all-zero MAC unchanged. A short line must not pick up
    // its MAC from the next line, and a last line without a MAC must not reuse the previous line's
    // MAC.
    const ArpCase_t Cases[] = {
        {"single entry", c_Heading + Entry("198.51.100.7", "02:1a:2b:3c:4d:5e"), "198.51.100.7", "02:1a:2b:3c:4d:5e"},
        {"later entry",
         c_Heading + Entry("198.51.100.1", "02:00:00:00:00:01") + Entry("198.51.100.7", "02:00:00:00:00:07"),
         "198.51.100.7", "02:00:00:00:00:07"},
        {"first of two lines for one address",
         c_Heading + Entry("198.51.100.7", "02:00:00:00:00:0a") + Entry("198.51.100.7", "02:00:00:00:00:0b"),
         "198.51.100.7", "02:00:00:00:00:0a"},
        {"address is a prefix of an entry", c_Heading + Entry("198.51.100.10", "02:00:00:00:00:10"), "198.51.100.1",
         ""},
        {"entry is a prefix of the address", c_Heading + Entry("198.51.100.1", "02:00:00:00:00:01"), "198.51.100.10",
         ""},
        {"incomplete entry", c_Heading + Entry("198.51.100.7", "00:00:00:00:00:00"), "198.51.100.7",
         "00:00:00:00:00:00"},
        {"no heading", Entry("198.51.100.7", "02:00:00:00:00:07"), "198.51.100.7", "02:00:00:00:00:07"},
        {"heading only", c_Heading, "198.51.100.7", ""},
        {"empty table", "", "198.51.100.7", ""},
        {"no newline at the end", c_Heading + "198.51.100.7 0x1 0x2 02:00:00:00:00:07 * wlan0", "198.51.100.7",
         "02:00:00:00:00:07"},
        {"exactly four fields", "198.51.100.7 0x1 0x2 02:00:00:00:00:07\n", "198.51.100.7", "02:00:00:00:00:07"},
        {"tabs, blank lines and carriage returns", "\n\n198.51.100.7\t0x1\t0x2\t02:00:00:00:00:07\t*\twlan0\r\n",
         "198.51.100.7", "02:00:00:00:00:07"},
        {"short line does not borrow the next line's fields",
         "198.51.100.7 0x1\n198.51.100.8 0x1 0x2 02:00:00:00:00:08 * wlan0\n", "198.51.100.7", ""},
        {"last line without a MAC does not reuse the previous one",
         Entry("198.51.100.8", "02:00:00:00:00:08") + "198.51.100.7 0x1 0x2", "198.51.100.7", ""},
        {"overlong first field is not cut to fit", Entry("198.151.100.123X", "02:00:00:00:00:01"), "198.151.100.123",
         ""},
        {"MAC field longer than a MAC", Entry("198.51.100.7", "02:00:00:00:00:07:08:09"), "198.51.100.7", ""},
        {"long junk line before the entry",
         std::string(100000, 'j') + "\n" + Entry("198.51.100.7", "02:00:00:00:00:07"), "198.51.100.7",
         "02:00:00:00:00:07"},
        {"tail of an overlong line is not an entry", Padding + Entry("198.51.100.7", "66:66:66:66:66:66"),
         "198.51.100.7", ""},
        {"binary junk", "\0\xff\x01 \n\0 198.51.100.7\n"s + Entry("198.51.100.7", "02:00:00:00:00:07"), "198.51.100.7",
         "02:00:00:00:00:07"},
    };
    for (const ArpCase_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Lookup(Case.Table, Case.Address), Case.Expected);
    }
}

TEST_F(ArpLookupTest, UnreadableTableGivesEmptyText)
{
    // A missing file, a directory and an empty path must all give empty text rather than an error.
    const std::string Paths[] = {m_Dir / "absent", m_Dir.Root(), ""};
    for (const std::string& Path : Paths)
    {
        SCOPED_TRACE(Path);
        CStationMonitor Monitor("", Path, std::make_unique<CFakeShell>(), &m_Clock, 0);
        EXPECT_EQ(Monitor.ArpLookup("198.51.100.7"), "");
    }
}

} // namespace
