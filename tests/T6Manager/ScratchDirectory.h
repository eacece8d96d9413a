#ifndef TESTS_T6MANAGER_SCRATCHDIRECTORY_H
#define TESTS_T6MANAGER_SCRATCHDIRECTORY_H

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// A fresh directory under the current directory (the build tree when ctest
// runs the test), removed with everything in it when the object goes. The
// manager's fixed files are kept below it, in its "etc" folder.
class CScratchDirectory
{
public:
    CScratchDirectory()
    {
        std::string Template = (std::filesystem::current_path() / "t6scratch-XXXXXX").string();
        if (!::mkdtemp(Template.data()))
            throw std::runtime_error("cannot create a scratch directory");
        m_Path = Template;
        std::filesystem::create_directory(m_Path / "etc");
    }
    ~CScratchDirectory() { std::filesystem::remove_all(m_Path); }

    CScratchDirectory(const CScratchDirectory&) = delete;
    CScratchDirectory& operator=(const CScratchDirectory&) = delete;

    std::string Root() const { return m_Path.string(); }
    std::string operator/(const std::string& Name) const { return (m_Path / Name).string(); }

private:
    std::filesystem::path m_Path;
};

#endif
