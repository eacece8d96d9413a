#ifndef PAKUNWRAP_CLINUXFILEREADER_H
#define PAKUNWRAP_CLINUXFILEREADER_H

#include "IFileReader.h"

namespace Pakunwrap
{
// Reads files through the Linux file descriptor calls.
class CLinuxFileReader : public IFileReader
{
public:
    ~CLinuxFileReader() override;

    bool Open(const std::string& Path) override;
    bool GetSize(uint64_t& Size) override;
    void PrepareBuffer(uint8_t* pBuffer, size_t Size) override;
    int64_t Read(uint8_t* pInto, size_t Count) override;
    void Close() override;

private:
    int m_Fd = -1;
};
} // namespace Pakunwrap

#endif
