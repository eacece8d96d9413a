#include "CLinuxMappingGuard.h"

#include <csignal>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace Pakunwrap
{
namespace
{
// Read by the signal handler, so plain values set before the range is used.
volatile uintptr_t s_Start = 0;
volatile uintptr_t s_End = 0;
volatile uintptr_t s_PageMask = 0;
volatile sig_atomic_t s_bFaulted = 0;

void OnBusError(int, siginfo_t* pInfo, void*)
{
    const uintptr_t Address = reinterpret_cast<uintptr_t>(pInfo->si_addr);
    if (Address >= s_Start && Address < s_End)
    {
        // The file only shrinks from its end, so everything from the faulting
        // page on is gone; one replacement covers all later reads too.
        const uintptr_t Page = Address & s_PageMask;
        if (mmap(reinterpret_cast<void*>(Page), s_End - Page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                 0) != MAP_FAILED)
        {
            s_bFaulted = 1;
            return;
        }
    }
    // Not ours, or not mendable: the repeated access ends the program.
    signal(SIGBUS, SIG_DFL);
}
} // namespace

void CLinuxMappingGuard::Guard(const void* pStart, size_t Length)
{
    s_PageMask = ~(static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)) - 1);
    s_Start = reinterpret_cast<uintptr_t>(pStart);
    s_End = s_Start + Length;
    s_bFaulted = 0;
    struct sigaction Action = {};
    Action.sa_sigaction = OnBusError;
    Action.sa_flags = SA_SIGINFO;
    sigemptyset(&Action.sa_mask);
    sigaction(SIGBUS, &Action, nullptr);
}

void CLinuxMappingGuard::Release()
{
    s_Start = 0;
    s_End = 0;
}

bool CLinuxMappingGuard::HasFaulted()
{
    return s_bFaulted != 0;
}
} // namespace Pakunwrap
