#ifndef TESTS_FAKES_CFAKEFILEREADER_H
#define TESTS_FAKES_CFAKEFILEREADER_H

#include "IFileReader.h"

#include <map>
#include <string>
#include <vector>

// Files held in memory. Records every call in m_Calls ("Open PATH",
// "GetSize", "Map SIZE", "PrepareBuffer SIZE", "Read COUNT", "Close").
class CFakeFileReader : public Pakunwrap::IFileReader
{
public:
    bool Open(const std::string& Path) override;
    bool GetSize(uint64_t& Size) override;
    void PrepareBuffer(uint8_t* pBuffer, size_t Size) override;
    const uint8_t* Map(size_t Size) override;
    bool IsMappedFileWhole() override;
    int64_t Read(uint8_t* pInto, size_t Count) override;
    void Close() override;

    // Knobs.
    std::map<std::string, std::vector<uint8_t>> m_Files; // a missing path cannot be opened
    bool m_bFailGetSize = false;
    size_t m_FailReadNumber = 0;        // the n-th Read (1-based) returns -1; 0: none
    size_t m_ShrinkTo = SIZE_MAX;       // reads end (return 0) after this many bytes; GetSize is not affected
    size_t m_MaxPerRead = SIZE_MAX;     // a Read returns at most this many bytes
    bool m_bMappable = false;           // Map views the file's bytes in place; otherwise it declines
    bool m_bShrinksWhileMapped = false; // a mapped file reports that it is no longer whole

    // Record.
    std::vector<std::string> m_Calls;
    size_t m_Reads = 0;
    size_t m_LargestAsked = 0;
    const uint8_t* m_pPreparedBuffer = nullptr;
    bool m_bOpen = false;
    size_t m_WholeChecks = 0; // IsMappedFileWhole calls

private:
    const std::vector<uint8_t>* m_pFile = nullptr;
    size_t m_Position = 0;
};

#endif
