#ifndef PAKUNWRAP_PAKUNWRAP_H
#define PAKUNWRAP_PAKUNWRAP_H

#include "ConfigData.h"
#include "IFileReader.h"
#include "IFileWriter.h"

#include <ostream>
#include <string>

namespace Pakunwrap
{
// Exit statuses (a negative status is seen by the shell as 256 + status).
constexpr int c_Exit_Okay = 0;
constexpr int c_Exit_Help = 1;
constexpr int c_Exit_PayloadNotFound = 2;
constexpr int c_Exit_ParsingFailed = -1;
constexpr int c_Exit_NoPackage = -2;
constexpr int c_Exit_NoComponentId = -3;
constexpr int c_Exit_PackageNotValid = -4; // also a package file that cannot be read
constexpr int c_Exit_OutputNotWritten = -5;
constexpr int c_Exit_OutputIsPackage = -6; // the package is left as it was

// Carries out a parsed command line: checks the package, picks the first
// valid payload with the wanted component id and writes it. Every outcome is
// one result line on Out, beginning with a three-digit code (only success
// begins with "200"), and an exit status. The package file is never written,
// whatever name the output reaches it by; any other output file exists
// afterwards only if the result is c_Exit_Okay.
class CPakunwrap
{
public:
    // All three are borrowed and must outlive this object.
    CPakunwrap(IFileReader& Reader, IFileWriter& Writer, std::ostream& Out);

    // Usage is the usage text printed after the lines that ask for a missing
    // package or component id, and for help. Returns the exit status.
    int Run(ConfigData_t Config, const std::string& Usage);

private:
    void PrintConfig(const ConfigData_t& Config);
    int ReportUnreadable(const std::string& Source);
    bool WriteOutput(const uint8_t* pData, size_t Count);

    IFileReader& m_Reader;
    IFileWriter& m_Writer;
    std::ostream& m_Out;
};
} // namespace Pakunwrap

#endif
