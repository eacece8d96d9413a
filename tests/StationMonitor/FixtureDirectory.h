#ifndef TESTS_STATIONMONITOR_FIXTUREDIRECTORY_H
#define TESTS_STATIONMONITOR_FIXTUREDIRECTORY_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

// A fresh directory under the temporary directory for fixture files, removed
// with everything in it when the object goes.
class CFixtureDirectory
{
public:
    CFixtureDirectory()
    {
        std::string Template = (std::filesystem::temp_directory_path() / "stationmonitor-XXXXXX").string();
        if (!::mkdtemp(Template.data()))
            throw std::runtime_error("cannot create a fixture directory");
        m_Path = Template;
    }
    ~CFixtureDirectory() { std::filesystem::remove_all(m_Path); }

    CFixtureDirectory(const CFixtureDirectory&) = delete;
    CFixtureDirectory& operator=(const CFixtureDirectory&) = delete;

    std::string Path() const { return m_Path.string(); }
    std::string operator/(const std::string& Name) const { return (m_Path / Name).string(); }

    // Writes Content byte for byte (no newline added) and returns the path.
    std::string Write(const std::string& Name, const std::string& Content) const
    {
        const std::string FilePath = *this / Name;
        std::ofstream File(FilePath, std::ios::binary | std::ios::trunc);
        File.write(Content.data(), static_cast<std::streamsize>(Content.size()));
        if (!File)
            throw std::runtime_error("cannot write fixture " + FilePath);
        return FilePath;
    }

private:
    std::filesystem::path m_Path;
};

#endif
