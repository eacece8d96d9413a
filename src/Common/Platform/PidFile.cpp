/*
 * Truncates and writes; fail is read after close, so a failed flush also gives false.
 */
#include "PidFile.h"

#include <fstream>

bool WritePidFile(const std::string& Path, int Pid)
{
    std::ofstream File(Path, std::ios::out | std::ios::trunc);
    File << Pid;
    File.close();
    return !File.fail();
}
