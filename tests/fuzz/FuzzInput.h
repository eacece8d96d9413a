#ifndef TESTS_FUZZ_FUZZINPUT_H
#define TESTS_FUZZ_FUZZINPUT_H

#include "support/ScratchDirectory.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Each fuzz target defines the libFuzzer entry point; the same source builds
// into a libFuzzer program (clang, VEX_FUZZ) and into a replay program of the
// normal suite that runs the seeds and every input that once failed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size);

namespace FuzzInput
{
// A file of its own for the life of the process, for readers that take a
// path.
inline std::string ScratchFile(const char* Name)
{
    static const CScratchDirectory Directory;
    return Directory / Name;
}

inline void WriteFile(const std::string& Path, const uint8_t* pData, size_t Size)
{
    FILE* pFile = std::fopen(Path.c_str(), "wb");
    if (!pFile)
        std::abort();
    if (Size)
        std::fwrite(pData, 1, Size, pFile);
    std::fclose(pFile);
}
} // namespace FuzzInput

#endif
