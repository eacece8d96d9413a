#include "CLinuxFileReader.h"

#include "CLinuxMappingGuard.h"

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

// Mapping spares both copying the file into a buffer and the kernel zeroing
// that buffer first; populating it at once spares a page fault per page.
const uint8_t* CLinuxFileReader::Map(size_t Size)
{
    struct stat Status;
    if (m_pMapped || Size == 0 || fstat(m_Fd, &Status) != 0 || !S_ISREG(Status.st_mode))
        return nullptr;
    void* const pMapped = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, m_Fd, 0);
    if (pMapped == MAP_FAILED)
        return nullptr;
    m_pMapped = pMapped;
    m_MappedSize = Size;
    CLinuxMappingGuard::Guard(m_pMapped, m_MappedSize);
    return static_cast<const uint8_t*>(m_pMapped);
}

// A shrink shows up as a fault when a page past the new end was read, and
// only in the file's size when it was not (the kernel then fails a write
// straight from the mapping without a signal).
bool CLinuxFileReader::IsMappedFileWhole()
{
    struct stat Status;
    return m_pMapped && !CLinuxMappingGuard::HasFaulted() && fstat(m_Fd, &Status) == 0 &&
           static_cast<uint64_t>(Status.st_size) >= m_MappedSize;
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
    if (m_pMapped)
    {
        CLinuxMappingGuard::Release();
        munmap(m_pMapped, m_MappedSize);
    }
    m_pMapped = nullptr;
    m_MappedSize = 0;
    if (m_Fd >= 0)
        close(m_Fd);
    m_Fd = -1;
}
} // namespace Pakunwrap
