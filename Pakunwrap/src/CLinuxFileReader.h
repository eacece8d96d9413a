#ifndef PAKUNWRAP_CLINUXFILEREADER_H
#define PAKUNWRAP_CLINUXFILEREADER_H

#include "IFileReader.h"

namespace Pakunwrap
{
// Reads files through the Linux file descriptor calls, or maps them.
class CLinuxFileReader : public IFileReader
{
public:
    ~CLinuxFileReader() override;

    bool Open(const std::string& Path) override;
    bool GetSize(uint64_t& Size) override;
    void PrepareBuffer(uint8_t* pBuffer, size_t Size) override;
    const uint8_t* Map(size_t Size) override;
    bool IsMappedFileWhole() override;
    int64_t Read(uint8_t* pInto, size_t Count) override;
    void Close() override;

private:
    int m_Fd = -1;
    void* m_pMapped = nullptr;
    size_t m_MappedSize = 0;
};
} // namespace Pakunwrap

#endif
