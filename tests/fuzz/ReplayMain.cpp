// Runs a fuzz target's entry point over files and folders of inputs, so that
// the normal suite (every build, sanitizers included) keeps them passing.
#include "FuzzInput.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Adds Path if it is not a folder, or walks a folder depth first and adds every file below it; a
// path that cannot be stat'ed or a folder that cannot be opened is skipped without a word.
void Collect(const std::string& Path, std::vector<std::string>& Files)
{
    struct stat Status;
    if (stat(Path.c_str(), &Status) != 0)
        return;
    if (!S_ISDIR(Status.st_mode))
    {
        Files.push_back(Path);
        return;
    }
    DIR* pDir = opendir(Path.c_str());
    if (!pDir)
        return;
    while (const dirent* pEntry = readdir(pDir))
    {
        const std::string Name = pEntry->d_name;
        if (Name != "." && Name != "..")
            Collect(Path + "/" + Name, Files);
    }
    closedir(pDir);
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> Files;
    for (int i = 1; i < argc; ++i)
        Collect(argv[i], Files);
    // Sorted, so inputs run in the same order whatever order readdir gives.
    std::sort(Files.begin(), Files.end());
    // No inputs fails the run, so a wrong path is not taken for a pass.
    if (Files.empty())
    {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    for (const std::string& File : Files)
    {
        std::ifstream In(File, std::ios::binary);
        const std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        // Printed and flushed before the run, so after a crash the last line names the input that
        // caused it.
        std::printf("%s (%zu bytes)\n", File.c_str(), Bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(Bytes.data(), Bytes.size());
    }
    std::printf("%zu inputs ran\n", Files.size());
    return 0;
}
