/*
 * Gives each test a fresh directory under /tmp, which is removed with everything in it when the
 * object is destroyed. It also builds names inside that directory and offers whole-file write,
 * read and existence helpers for the tests to use on those paths.
 */
#include "ScratchDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <unistd.h>

CScratchDirectory::CScratchDirectory()
{
    char Template[] = "/tmp/PakunwrapTest.XXXXXX";
    // mkdtemp replaces the X's in place, so Template then holds the name of the directory it made.
    if (!mkdtemp(Template))
        throw std::runtime_error("mkdtemp failed");
    m_Path = Template;
}

CScratchDirectory::~CScratchDirectory()
{
    std::error_code Ignored;
    // Errors are ignored so that destruction never throws, even if a test left something
    // unremovable.
    std::filesystem::remove_all(m_Path, Ignored);
}

std::string CScratchDirectory::Path(const std::string& Name) const
{
    // An empty Name gives the directory with a trailing slash.
    return m_Path + "/" + Name;
}

void WriteFileBytes(const std::string& Path, const std::vector<unsigned char>& Bytes)
{
    // Any existing file is truncated. The check after writing also catches a file that could not
    // be opened.
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    if (!Out)
        throw std::runtime_error("cannot write " + Path);
}

std::vector<unsigned char> ReadFileBytes(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    // A missing or unreadable file gives an empty vector, the same as an empty file.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& Path)
{
    std::error_code Ignored;
    // symlink_status does not follow links, so a link counts as existing even if its target is
    // gone. Any error reads as not existing.
    return std::filesystem::exists(std::filesystem::symlink_status(Path, Ignored));
}
