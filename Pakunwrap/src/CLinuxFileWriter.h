#ifndef PAKUNWRAP_CLINUXFILEWRITER_H
#define PAKUNWRAP_CLINUXFILEWRITER_H

#include "IFileWriter.h"

namespace Pakunwrap
{
// Writes files through the Linux file descriptor calls. A new file gets mode
// 0666 less the process's umask.
class CLinuxFileWriter : public IFileWriter
{
public:
    ~CLinuxFileWriter() override;

    CreateResult_T Create(const std::string& Path, const std::string& Keep) override;
    bool Write(const uint8_t* pData, size_t Count) override;
    bool Close() override;
    void Discard() override;

private:
    std::string m_Path;
    int m_Fd = -1;
    bool m_bRegularFile = false;
};
} // namespace Pakunwrap

#endif
