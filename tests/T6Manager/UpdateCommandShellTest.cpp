/*
 * Checks that the download command the manager builds keeps each URL as one wget argument when a
 * real shell runs it. SetUp puts a stub wget first on PATH that writes its arguments to the file
 * named in T6_WGET_ARGS, and TearDown restores PATH. Each URL embeds shell syntax that would
 * create a marker file if the shell interpreted it.
 */
#include "LinuxShell.h"
#include "T6ManagerFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

// The download command the manager builds for a hostile URL, run by a real
// shell with a wget stand-in first on the PATH that only records its
// arguments. Each URL tries to run "touch" on a marker file; none may appear.
class UpdateCommandShellTest : public T6ManagerFixture
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(Scratch / "bin");
        // printf repeats its format for every argument, so each one is written followed by a NUL
        // byte. This keeps arguments that contain spaces or newlines intact.
        std::ofstream(Scratch / "bin/wget") << "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$T6_WGET_ARGS\"\n";
        std::filesystem::permissions(Scratch / "bin/wget", std::filesystem::perms::owner_all);
        const char* pPath = std::getenv("PATH");
        m_OldPath = pPath ? pPath : "/usr/bin:/bin";
        ::setenv("PATH", (Scratch / "bin" + ":" + m_OldPath).c_str(), 1);
        ::setenv("T6_WGET_ARGS", (Scratch / "args").c_str(), 1);
    }

    void TearDown() override
    {
        ::setenv("PATH", m_OldPath.c_str(), 1);
        ::unsetenv("T6_WGET_ARGS");
    }

    std::vector<std::string> WgetArguments() const
    {
        std::ifstream File(Scratch / "args", std::ios::binary);
        const std::string All((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
        std::vector<std::string> Arguments;
        size_t Start = 0;
        // Only text ended by a NUL becomes an argument, so a missing or empty file gives none.
        for (size_t End = All.find('\0'); End != std::string::npos; End = All.find('\0', Start))
        {
            Arguments.push_back(All.substr(Start, End - Start));
            Start = End + 1;
        }
        return Arguments;
    }

private:
    std::string m_OldPath;
};

TEST_F(UpdateCommandShellTest, HostileUrlRunsNothingButWget)
{
    const std::string Marker = Scratch / "marker";
    const std::string Urls[] = {
        "http://192.0.2.1/a;touch " + Marker + ";x",
        "http://192.0.2.1/$(touch " + Marker + ")",
        "http://192.0.2.1/`touch " + Marker + "`",
        "http://192.0.2.1/'; touch " + Marker + "; echo '",
        "http://192.0.2.1/\"; touch " + Marker + "; echo \"",
        "http://192.0.2.1/a\ntouch " + Marker,
        "http://192.0.2.1/a|touch " + Marker,
        "http://192.0.2.1/a&&touch " + Marker,
        "http://192.0.2.1/a>" + Marker,
        "http://192.0.2.1/'\\''; touch " + Marker + " #",
    };
    Start();
    for (const std::string& Url : Urls)
    {
        SCOPED_TRACE(Url);
        // URLs of 256 characters or more are cut by the manager, so the recorded argument would
        // not match.
        ASSERT_LT(Url.size(), 256u);
        Forget();
        std::filesystem::remove(Scratch / "args");
        std::filesystem::remove(Marker);
        pManager->PerformUpdate(0, Url.c_str());
        ASSERT_LE(2u, Shell.Events.size());

        // The download is the first command the manager hands the shell; here it runs through a
        // real shell.
        RunCommand(Shell.Events[0]);
        EXPECT_EQ((std::vector<std::string>{"-O", "/tmp/Update.vpkg", Url}), WgetArguments());
        EXPECT_FALSE(std::filesystem::exists(Marker));
    }
}

} // namespace
