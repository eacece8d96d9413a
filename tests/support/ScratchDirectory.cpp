/*
 * Gives each test its own directory, created under a unique name in the constructor and deleted
 * with all its contents in the destructor, along with helpers that read, write and check files by
 * path. Write builds its path with operator/ and hands off to WriteWholeFile, so both throw on
 * failure in the same way.
 */
#include "ScratchDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

CScratchDirectory::CScratchDirectory(const std::filesystem::path& Parent)
{
    std::string Template = (Parent / "scratch-XXXXXX").string();
    // mkdtemp replaces the trailing X's in place, so Template must be writable and afterwards
    // holds the created path.
    if (!::mkdtemp(Template.data()))
        throw std::runtime_error("cannot create a scratch directory under " + Parent.string());
    m_Path = Template;
}

CScratchDirectory::~CScratchDirectory()
{
    // A destructor must not throw; what cannot be removed stays behind.
    std::error_code Ignored;
    std::filesystem::remove_all(m_Path, Ignored);
}

std::vector<std::string> CScratchDirectory::Names() const
{
    std::vector<std::string> Result;
    // This lists only top-level entries, without "." and "..". Sorting gives an order that does
    // not depend on the filesystem.
    for (const auto& Entry : std::filesystem::directory_iterator(m_Path))
        Result.push_back(Entry.path().filename().string());
    std::sort(Result.begin(), Result.end());
    return Result;
}

std::string CScratchDirectory::Write(const std::string& Name, const std::string& Content) const
{
    const std::string FilePath = *this / Name;
    WriteWholeFile(FilePath, std::vector<uint8_t>(Content.begin(), Content.end()));
    return FilePath;
}

std::vector<uint8_t> ReadWholeFile(const std::string& Path)
{
    std::ifstream File(Path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& Path, const std::vector<uint8_t>& Bytes)
{
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    // Checking after the write catches both a failed open and a short write.
    if (!File)
        throw std::runtime_error("cannot write " + Path);
}

bool FileExists(const std::string& Path)
{
    std::error_code Ignored;
    // symlink_status does not follow links, and any error gives false.
    return std::filesystem::exists(std::filesystem::symlink_status(Path, Ignored));
}
