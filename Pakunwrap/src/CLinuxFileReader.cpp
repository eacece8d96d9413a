#include "CLinuxFileReader.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pakunwrap
{
CLinuxFileReader::~CLinuxFileReader()
{
    Close();
}

bool CLinuxFileReader::Open(const std::string& Path)
{
    Close();
    m_Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    // A directory opens, and seeking to its end may even give a size, but it
    // holds no bytes to read.
    struct stat Status;
    if (m_Fd >= 0 && (fstat(m_Fd, &Status) != 0 || S_ISDIR(Status.st_mode)))
        Close();
    return m_Fd >= 0;
}

bool CLinuxFileReader::GetSize(uint64_t& Size)
{
    const off_t End = lseek(m_Fd, 0, SEEK_END);
    if (End < 0 || lseek(m_Fd, 0, SEEK_SET) != 0)
        return false;
    Size = static_cast<uint64_t>(End);
    return true;
}

// Filling fresh memory costs one page fault per 4 KiB page; with large pages
// a package of many megabytes is read noticeably faster. Only whole large
// pages inside the buffer are advised, and a kernel without them just
// declines.
void CLinuxFileReader::PrepareBuffer(uint8_t* pBuffer, size_t Size)
{
    constexpr uintptr_t c_LargePage = 2u << 20;
    const uintptr_t Start = (reinterpret_cast<uintptr_t>(pBuffer) + c_LargePage - 1) & ~(c_LargePage - 1);
    const uintptr_t End = (reinterpret_cast<uintptr_t>(pBuffer) + Size) & ~(c_LargePage - 1);
    if (End > Start)
        madvise(reinterpret_cast<void*>(Start), End - Start, MADV_HUGEPAGE);
}

int64_t CLinuxFileReader::Read(uint8_t* pInto, size_t Count)
{
    ssize_t Got;
    do
        Got = read(m_Fd, pInto, Count);
    while (Got < 0 && errno == EINTR);
    return Got < 0 ? -1 : static_cast<int64_t>(Got);
}

void CLinuxFileReader::Close()
{
    if (m_Fd >= 0)
        close(m_Fd);
    m_Fd = -1;
}
} // namespace Pakunwrap
