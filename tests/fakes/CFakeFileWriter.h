#ifndef TESTS_FAKES_CFAKEFILEWRITER_H
#define TESTS_FAKES_CFAKEFILEWRITER_H

#include "IFileWriter.h"

#include <map>
#include <string>
#include <vector>

// Files written to memory. Records every call in m_Calls ("Create PATH",
// "Write COUNT", "Close", "Discard"); m_Files holds what each path contains
// afterwards (a discarded file is gone). A path is the kept file only when it
// is the same text; links are the Linux writer's business.
class CFakeFileWriter : public Pakunwrap::IFileWriter
{
public:
    Pakunwrap::CreateResult_T Create(const std::string& Path, const std::string& Keep) override;
    bool Write(const uint8_t* pData, size_t Count) override;
    bool Close() override;
    void Discard() override;

    // Knobs.
    bool m_bFailCreate = false;
    size_t m_FailWriteNumber = 0; // the n-th Write (1-based) stores half its bytes and fails; 0: none
    bool m_bFailClose = false;

    // Record.
    std::vector<std::string> m_Calls;
    std::map<std::string, std::vector<uint8_t>> m_Files;
    bool m_bOpen = false;
    const uint8_t* m_pLastWritten = nullptr; // where the last Write took its bytes from

private:
    std::string m_Path;
    size_t m_Writes = 0;
};

#endif
