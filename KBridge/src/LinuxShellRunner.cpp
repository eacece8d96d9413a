#include "LinuxShellRunner.h"

#include <cstdlib>

void CLinuxShellRunner::Run(const std::string& Command)
{
    // The status is deliberately dropped: see IShellRunner.
    [[maybe_unused]] const int Status = std::system(Command.c_str());
}
