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

bool CLinuxFileWriter::Create(const std::string& Path)
{
    if (m_Fd >= 0)
        close(m_Fd);
    m_Path = Path;
    m_Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    struct stat Status;
    m_bRegularFile = m_Fd >= 0 && fstat(m_Fd, &Status) == 0 && S_ISREG(Status.st_mode);
    return m_Fd >= 0;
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
