#include "StationMonitor.h"

#include "AddressText.h"
#include "VexAssert.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{

constexpr size_t c_MacTextLength = 17;
// What the ARP table shows for an address it has not resolved.
const std::string c_UnresolvedMac = "00:00:00:00:00:00";
const std::string c_StationPrefix = "Station ";

// Owns an open file for the length of one lookup.
class CInputFile
{
public:
    explicit CInputFile(const std::string& Path) : m_pFile(std::fopen(Path.c_str(), "r")) {}
    ~CInputFile()
    {
        if (m_pFile)
            std::fclose(m_pFile);
    }
    CInputFile(const CInputFile&) = delete;
    CInputFile& operator=(const CInputFile&) = delete;

    bool IsOpen() const { return m_pFile != nullptr; }

    // The next line without its newline, cut to Limit characters; the rest of
    // a longer line is consumed and dropped so that it cannot pose as a line
    // of its own. A last line without a newline still counts. False at the
    // end of the file (or on a read error, which ends the lookup the same way).
    bool ReadLine(size_t Limit, std::string& Line)
    {
        Line.clear();
        int Char = std::getc(m_pFile);
        if (Char == EOF)
            return false;
        while (Char != EOF && Char != '\n')
        {
            if (Line.size() < Limit)
                Line.push_back(static_cast<char>(Char));
            Char = std::getc(m_pFile);
        }
        return true;
    }

private:
    std::FILE* m_pFile;
};

bool IsSpace(char Char)
{
    return std::isspace(static_cast<unsigned char>(Char)) != 0;
}

std::vector<std::string> SplitFields(const std::string& Line)
{
    std::vector<std::string> Fields;
    size_t Pos = 0;
    while (Pos < Line.size())
    {
        while (Pos < Line.size() && IsSpace(Line[Pos]))
            ++Pos;
        const size_t Start = Pos;
        while (Pos < Line.size() && !IsSpace(Line[Pos]))
            ++Pos;
        if (Pos > Start)
            Fields.push_back(Line.substr(Start, Pos - Start));
    }
    return Fields;
}

bool EqualNoCase(char Left, char Right)
{
    return std::tolower(static_cast<unsigned char>(Left)) == std::tolower(static_cast<unsigned char>(Right));
}

// Whether the text after "Station " names Mac: Mac, in any case, as a whole
// word, so that a shortened MAC never picks another station's block.
bool NamesStation(const std::string& Rest, const std::string& Mac)
{
    if (Mac.empty() || Rest.size() < Mac.size())
        return false;
    for (size_t i = 0; i < Mac.size(); ++i)
        if (!EqualNoCase(Rest[i], Mac[i]))
            return false;
    return Rest.size() == Mac.size() || IsSpace(Rest[Mac.size()]);
}

void SkipSpace(const std::string& Line, size_t& Pos)
{
    while (Pos < Line.size() && IsSpace(Line[Pos]))
        ++Pos;
}

bool SkipWord(const std::string& Line, size_t& Pos, const std::string& Word)
{
    if (Line.compare(Pos, Word.size(), Word) != 0)
        return false;
    Pos += Word.size();
    return true;
}

// Reads "signal avg:" and a signed decimal number the way the scan format
// " signal avg: %d" would, white space of any kind and amount allowed where
// the format has a space. A number outside the range of int is refused
// rather than taken wrapped.
bool ParseSignalAverage(const std::string& Line, int& Value)
{
    size_t Pos = 0;
    SkipSpace(Line, Pos);
    if (!SkipWord(Line, Pos, "signal"))
        return false;
    SkipSpace(Line, Pos);
    if (!SkipWord(Line, Pos, "avg:"))
        return false;
    SkipSpace(Line, Pos);
    if (Pos < Line.size() && Line[Pos] == '+')
    {
        ++Pos;
        if (Pos == Line.size() || !std::isdigit(static_cast<unsigned char>(Line[Pos])))
            return false;
    }
    const char* const pEnd = Line.data() + Line.size();
    int Parsed = 0;
    const auto Result = std::from_chars(Line.data() + Pos, pEnd, Parsed);
    if (Result.ec != std::errc())
        return false;
    Value = Parsed;
    return true;
}

} // namespace

CStationMonitor::CStationMonitor(std::string StationFile, std::string ArpFile, std::unique_ptr<IShell> pShell,
                                 IMonotonicClock* pClock, int Verbosity)
    : m_StationFile(std::move(StationFile)), m_ArpFile(std::move(ArpFile)), m_pShell(std::move(pShell)),
      m_pClock(pClock), m_Verbosity(Verbosity)
{
    VEX_ASSERT(m_pShell, "src/StationMonitor");
    VEX_ASSERT(m_pClock, "src/StationMonitor");
}

std::string CStationMonitor::ArpLookup(const std::string& DottedAddress) const
{
    CInputFile File(m_ArpFile);
    if (!File.IsOpen())
        return std::string();

    std::string Line;
    while (File.ReadLine(c_ArpLineLimit, Line))
    {
        const std::vector<std::string> Fields = SplitFields(Line);
        if (Fields.size() < 4 || Fields[3].size() > c_MacTextLength)
            continue;
        if (Fields[0] == DottedAddress)
            return Fields[3];
    }
    return std::string();
}

std::string CStationMonitor::GetStationMac(uint32_t Address)
{
    const auto Cached = m_MacCache.find(Address);
    if (Cached != m_MacCache.end())
        return Cached->second;

    const std::string Dotted = DottedAddress(Address);
    const std::string Mac = ArpLookup(Dotted);
    if (!Mac.empty() && Mac != c_UnresolvedMac)
    {
        m_MacCache.emplace(Address, Mac);
        m_Pinged.erase(Address);
        return Mac;
    }
    PingInBackground(Address, Dotted);
    return std::string();
}

void CStationMonitor::PingInBackground(uint32_t Address, const std::string& Dotted)
{
    const uint32_t Now = m_pClock->GetTimeMs();
    const auto Pinged = m_Pinged.find(Address);
    if ((Pinged != m_Pinged.end() && Now - Pinged->second < c_PingRetryMs) ||
        (m_bPinged && Now - m_LastPing < c_PingIntervalMs))
        return;

    // The radar may simply not have talked to us directly yet; one echo
    // request makes the kernel resolve it. Waiting for it would hold up every
    // relay for up to a second, so it runs on its own, and only the ARP table
    // it leaves behind counts.
    m_pShell->RunCommand("ping -c 1 -w 1 " + Dotted + " > /dev/null &");
    m_bPinged = true;
    m_LastPing = Now;
    if (Pinged == m_Pinged.end() && m_Pinged.size() >= c_MaxRememberedMisses)
    {
        const auto Oldest =
            std::min_element(m_Pinged.begin(), m_Pinged.end(),
                             [Now](const auto& A, const auto& B) { return Now - A.second > Now - B.second; });
        m_Pinged.erase(Oldest);
    }
    m_Pinged[Address] = Now;
}

bool CStationMonitor::ReadStationSignal(const std::string& Mac, int& Signal) const
{
    CInputFile File(m_StationFile);
    if (!File.IsOpen())
        return false;

    bool bMatching = false;
    std::string Line;
    while (File.ReadLine(c_StationLineLimit, Line))
    {
        if (Line.compare(0, c_StationPrefix.size(), c_StationPrefix) == 0)
        {
            const std::string Rest = Line.substr(c_StationPrefix.size());
            if (m_Verbosity >= 1)
                std::printf("Found station %s\n", Rest.c_str());
            bMatching = NamesStation(Rest, Mac);
            continue;
        }
        int Value = 0;
        if (bMatching && ParseSignalAverage(Line, Value))
        {
            if (m_Verbosity >= 1)
                std::printf("ZRT signal strength %d\n", Value);
            Signal = Value;
            return true;
        }
    }
    return false;
}
