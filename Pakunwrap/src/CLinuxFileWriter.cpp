#include "CLinuxFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pakunwrap
{
CLinuxFileWriter::~CLinuxFileWriter()
{
    if (m_Fd >= 0)
        close(m_Fd);
}

namespace
{
bool IsSameFile(const struct stat& Status, const std::string& Path)
{
    struct stat Other;
    return stat(Path.c_str(), &Other) == 0 && Other.st_dev == Status.st_dev && Other.st_ino == Status.st_ino;
}
} // namespace

// The kept file is recognised by its device and inode, which a symbolic link
// or a second hard link shares. Truncating is left until the opened file has
// been checked, so that a name changed in between cannot slip past; the check
// before opening gives the same answer for a kept file that may not be opened
// for writing.
CreateResult_T CLinuxFileWriter::Create(const std::string& Path, const std::string& Keep)
{
    if (m_Fd >= 0)
        close(m_Fd);
    m_Fd = -1;
    m_Path = Path;
    m_bRegularFile = false;
    struct stat Status;
    if (stat(Path.c_str(), &Status) == 0 && IsSameFile(Status, Keep))
        return CreateResult_T::e_IsKeptFile;
    m_Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (m_Fd < 0)
        return CreateResult_T::e_Failed;
    CreateResult_T Result = CreateResult_T::e_Created;
    if (fstat(m_Fd, &Status) != 0)
        Result = CreateResult_T::e_Failed;
    else if (IsSameFile(Status, Keep))
        Result = CreateResult_T::e_IsKeptFile;
    else if (S_ISREG(Status.st_mode) && Status.st_size > 0 && ftruncate(m_Fd, 0) != 0)
        Result = CreateResult_T::e_Failed;
    if (Result != CreateResult_T::e_Created)
    {
        close(m_Fd);
        m_Fd = -1;
        return Result;
    }
    m_bRegularFile = S_ISREG(Status.st_mode);
    return CreateResult_T::e_Created;
}

bool CLinuxFileWriter::Write(const uint8_t* pData, size_t Count)
{
    while (Count > 0)
    {
        const ssize_t Written = write(m_Fd, pData, Count);
        if (Written < 0 && errno == EINTR)
            continue;
        // A write that stores nothing would only repeat; a full disk or a file
        // size limit shows up as a short write followed by an error.
        if (Written <= 0)
            return false;
        pData += Written;
        Count -= static_cast<size_t>(Written);
    }
    return true;
}

bool CLinuxFileWriter::Close()
{
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried.
    const int Result = close(m_Fd);
    m_Fd = -1;
    return Result == 0;
}

void CLinuxFileWriter::Discard()
{
    if (m_Fd >= 0)
        close(m_Fd);
    m_Fd = -1;
    if (m_bRegularFile)
        unlink(m_Path.c_str());
    m_bRegularFile = false;
}
} // namespace Pakunwrap
