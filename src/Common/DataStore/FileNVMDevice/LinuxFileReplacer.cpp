#include "LinuxFileReplacer.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const CLinuxFileReplacer::c_TempSuffix = ".tmp";

namespace
{
bool WriteAll(int Fd, const uint8_t* pData, size_t SizeBytes)
{
    while (SizeBytes > 0)
    {
        const ssize_t Written = ::write(Fd, pData, SizeBytes);
        if (Written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        pData += Written;
        SizeBytes -= static_cast<size_t>(Written);
    }
    return true;
}

std::string DirectoryOf(const std::string& Path)
{
    const size_t Slash = Path.find_last_of('/');
    if (Slash == std::string::npos)
        return ".";
    if (Slash == 0)
        return "/";
    return Path.substr(0, Slash);
}

// A rename is durable only once the directory that holds the entry is
// flushed as well.
bool SyncDirectory(const std::string& Directory)
{
    const int Fd = ::open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0)
        return false;
    const bool Synced = ::fsync(Fd) == 0;
    ::close(Fd);
    return Synced;
}
} // namespace

bool CLinuxFileReplacer::Replace(const std::string& Path, const uint8_t* pData, size_t SizeBytes)
{
    const std::string TempPath = Path + c_TempSuffix;

    // A fixed temporary name means a copy stranded by a power cut is simply
    // reused by the next store instead of piling up.
    const int Fd = ::open(TempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (Fd < 0)
        return false;

    struct stat Old;
    bool Written = true;
    if (::stat(Path.c_str(), &Old) == 0)
        Written = ::fchmod(Fd, Old.st_mode & 07777) == 0;
    Written = Written && WriteAll(Fd, pData, SizeBytes) && ::fsync(Fd) == 0;
    Written = (::close(Fd) == 0) && Written;
    if (!Written || ::rename(TempPath.c_str(), Path.c_str()) != 0)
    {
        ::unlink(TempPath.c_str());
        return false;
    }
    return SyncDirectory(DirectoryOf(Path));
}
