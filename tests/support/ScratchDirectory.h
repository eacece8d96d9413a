#ifndef TESTS_SUPPORT_SCRATCHDIRECTORY_H
#define TESTS_SUPPORT_SCRATCHDIRECTORY_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A fresh directory for a test's files under Parent (the temporary directory
// unless given), removed with everything in it when the object goes. Throws
// when it cannot be made.
class CScratchDirectory
{
public:
    explicit CScratchDirectory(const std::filesystem::path& Parent = std::filesystem::temp_directory_path());
    ~CScratchDirectory();

    CScratchDirectory(const CScratchDirectory&) = delete;
    CScratchDirectory& operator=(const CScratchDirectory&) = delete;

    std::string Root() const { return m_Path.string(); }
    // The path of Name (which may go through folders) inside the directory.
    std::string operator/(const std::string& Name) const { return (m_Path / Name).string(); }

    // The names of the directory's own entries, sorted.
    std::vector<std::string> Names() const;

    // Writes Content byte for byte (no newline added) as the file Name and
    // returns its path. Throws when the file cannot be written.
    std::string Write(const std::string& Name, const std::string& Content) const;

private:
    std::filesystem::path m_Path;
};

// The whole content of the file at Path; empty when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string& Path);

// Replaces the content of the file at Path with Bytes. Throws when the file
// cannot be written.
void WriteWholeFile(const std::string& Path, const std::vector<uint8_t>& Bytes);

// True when anything, a dangling symbolic link too, is at Path.
bool FileExists(const std::string& Path);

#endif
