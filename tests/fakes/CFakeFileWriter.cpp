/*
 * Implements the in-memory file writer. Create makes a path current and empties its contents,
 * Write appends to that path, and Discard erases it. Close only clears the open flag and reports
 * m_bFailClose.
 */
#include "CFakeFileWriter.h"

using Pakunwrap::CreateResult_T;

CreateResult_T CFakeFileWriter::Create(const std::string& Path, const std::string& Keep)
{
    m_Calls.push_back("Create " + Path);
    // The kept-file check comes first, so a Path equal to Keep returns e_IsKeptFile even when
    // m_bFailCreate is set, and m_Path stays unchanged.
    if (Path == Keep)
        return CreateResult_T::e_IsKeptFile;
    if (m_bFailCreate)
        return CreateResult_T::e_Failed;
    m_Path = Path;
    m_Files[Path].clear();
    m_bOpen = true;
    return CreateResult_T::e_Created;
}

bool CFakeFileWriter::Write(const uint8_t* pData, size_t Count)
{
    m_Calls.push_back("Write " + std::to_string(Count));
    m_pLastWritten = pData;
    // Writes go to the path of the last successful Create. operator[] brings the entry back after
    // a Discard.
    std::vector<uint8_t>& File = m_Files[m_Path];
    if (++m_Writes == m_FailWriteNumber)
    {
        // A failing write stores only Count / 2 bytes, for example 3 of 7, so the file is left
        // partly written.
        File.insert(File.end(), pData, pData + Count / 2);
        return false;
    }
    File.insert(File.end(), pData, pData + Count);
    return true;
}

bool CFakeFileWriter::Close()
{
    m_Calls.push_back("Close");
    m_bOpen = false;
    return !m_bFailClose;
}

void CFakeFileWriter::Discard()
{
    m_Calls.push_back("Discard");
    // The entry erased is the path of the last successful Create.
    m_Files.erase(m_Path);
    m_bOpen = false;
}
