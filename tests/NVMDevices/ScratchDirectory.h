/*
 * Gives tests a private directory that mkdtemp creates fresh and the destructor deletes with
 * everything in it, plus helpers that read or write a whole file as raw bytes. Paths inside it are
 * formed with the / operator, and Names lists its entries in sorted order so that tests can
 * compare the list directly.
 */
#ifndef TESTS_NVMDEVICES_SCRATCHDIRECTORY_H
#define TESTS_NVMDEVICES_SCRATCHDIRECTORY_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// A fresh directory under Parent (the temporary directory unless given),
// removed with everything in it when the object goes.
class CScratchDirectory
{
public:
    explicit CScratchDirectory(const std::filesystem::path& Parent = std::filesystem::temp_directory_path())
    {
        // mkdtemp replaces the six trailing X characters in place, so the template must be a
        // writable buffer that ends with them.
        std::string Template = (Parent / "nvmdevice-XXXXXX").string();
        if (!::mkdtemp(Template.data()))
            throw std::runtime_error("cannot create a scratch directory");
        m_Path = Template;
    }
    ~CScratchDirectory() { std::filesystem::remove_all(m_Path); }

    CScratchDirectory(const CScratchDirectory&) = delete;
    CScratchDirectory& operator=(const CScratchDirectory&) = delete;

    std::string operator/(const std::string& Name) const { return (m_Path / Name).string(); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> Result;
        for (const auto& Entry : std::filesystem::directory_iterator(m_Path))
            Result.push_back(Entry.path().filename().string());
        // directory_iterator gives entries in no set order, so the names are sorted to make the
        // result comparable.
        std::sort(Result.begin(), Result.end());
        return Result;
    }

private:
    std::filesystem::path m_Path;
};

inline std::vector<uint8_t> ReadWholeFile(const std::string& Path)
{
    std::ifstream File(Path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, and the iterator range then yields an
    // empty vector rather than an error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& Path, const std::vector<uint8_t>& Bytes)
{
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

#endif
