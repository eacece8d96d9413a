/*
 * Implements the in-memory file reader. Open points m_pFile at the stored bytes and rewinds. Read
 * copies from there, limited by m_ShrinkTo, m_MaxPerRead and the bytes left. Close drops the
 * pointer, so GetSize, Map and Read fail until the next successful Open.
 */
#include "CFakeFileReader.h"

#include <algorithm>
#include <cstring>

bool CFakeFileReader::Open(const std::string& Path)
{
    m_Calls.push_back("Open " + Path);
    const auto Found = m_Files.find(Path);
    if (Found == m_Files.end())
        return false;
    m_pFile = &Found->second;
    m_Position = 0;
    m_bOpen = true;
    return true;
}

bool CFakeFileReader::GetSize(uint64_t& Size)
{
    m_Calls.push_back("GetSize");
    if (m_bFailGetSize || !m_pFile)
        return false;
    Size = m_pFile->size();
    return true;
}

void CFakeFileReader::PrepareBuffer(uint8_t* pBuffer, size_t Size)
{
    m_pPreparedBuffer = pBuffer;
    m_Calls.push_back("PrepareBuffer " + std::to_string(Size));
}

const uint8_t* CFakeFileReader::Map(size_t Size)
{
    m_Calls.push_back("Map " + std::to_string(Size));
    // An empty file declines mapping even when m_bMappable is set.
    if (!m_bMappable || !m_pFile || m_pFile->empty())
        return nullptr;
    return m_pFile->data();
}

bool CFakeFileReader::IsMappedFileWhole()
{
    ++m_WholeChecks;
    // Every call is counted. Once Close has cleared m_bOpen, the answer is false.
    return m_bOpen && !m_bShrinksWhileMapped;
}

int64_t CFakeFileReader::Read(uint8_t* pInto, size_t Count)
{
    m_Calls.push_back("Read " + std::to_string(Count));
    ++m_Reads;
    m_LargestAsked = std::max(m_LargestAsked, Count);
    // m_Reads is already incremented, so the count is 1-based, and an m_FailReadNumber of 0 never
    // matches.
    if (m_Reads == m_FailReadNumber || !m_pFile)
        return -1;
    const size_t End = std::min(m_pFile->size(), m_ShrinkTo);
    // Example: a 10-byte file with m_ShrinkTo 6, position 4 and Count 8 gives End 6 and Got 2. At
    // a later position 8, min(End, m_Position) is 6, so Got is 0 instead of wrapping.
    const size_t Got = std::min({Count, m_MaxPerRead, End - std::min(End, m_Position)});
    // Nothing is copied once no bytes are left.
    if (Got)
        std::memcpy(pInto, m_pFile->data() + m_Position, Got);
    m_Position += Got;
    return static_cast<int64_t>(Got);
}

void CFakeFileReader::Close()
{
    m_Calls.push_back("Close");
    m_pFile = nullptr;
    m_bOpen = false;
}
