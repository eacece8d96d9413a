#ifndef PAKUNWRAP_CLINUXMAPPINGGUARD_H
#define PAKUNWRAP_CLINUXMAPPINGGUARD_H

#include <cstddef>

namespace Pakunwrap
{
// Keeps one read-only file mapping of the process safe to read when its file
// shrinks: a read past the file's new end raises SIGBUS, which the guard
// answers by putting zero-filled memory in place of the rest of the mapping
// and noting the fault, so that the read completes and the caller can find out
// afterwards. A SIGBUS anywhere else ends the program as it would unguarded.
class CLinuxMappingGuard
{
public:
    // Guards the Length bytes at pStart (page aligned), replacing any earlier
    // range, and clears the fault note.
    static void Guard(const void* pStart, size_t Length);

    // Stops guarding; the fault note is kept.
    static void Release();

    // True if a read in the guarded range has faulted since Guard.
    static bool HasFaulted();
};
} // namespace Pakunwrap

#endif
