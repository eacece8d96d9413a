// Preloaded into a program, answers the open, ioctl, read, write and close
// calls on one bus device name with an emulated i2c-dev bus; every other file
// goes to the C library untouched. See README.md.

#include "EmulatedI2cBus.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

// Gives each interposed function C linkage and default visibility, so when this library is
// preloaded the dynamic linker binds the program's calls to these definitions ahead of the C
// library's.
#define VEX_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
template <typename Function>
Function Next(const char* pName)
{
    // RTLD_NEXT finds the next definition after this library in the lookup order, normally the C
    // library's, which handles every call that is not for the bus.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, pName));
}

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

std::map<int, std::unique_ptr<CEmulatedI2cBus>>& Buses()
{
    // The map is allocated and never deleted, so close calls made while other static objects are
    // destroyed at exit still find a valid map.
    static auto* pBuses = new std::map<int, std::unique_ptr<CEmulatedI2cBus>>();
    return *pBuses;
}

CEmulatedI2cBus* BusOf(int Fd)
{
    // Only descriptors returned by OpenBus are keys, so null here sends the call on to the C
    // library.
    const auto Found = Buses().find(Fd);
    return Found == Buses().end() ? nullptr : Found->second.get();
}

bool IsBusName(const char* pPath)
{
    const char* pBus = std::getenv("I2C_STANDIN_BUS");
    // The path must match the string exactly: "/dev/./i2c-0" is not caught. An unset or empty
    // I2C_STANDIN_BUS means "/dev/i2c-0", and a null path never matches.
    return pPath && std::strcmp(pPath, pBus && *pBus ? pBus : "/dev/i2c-0") == 0;
}

// The bus gets a real descriptor number, so nothing else can be handed the
// same number while it is open.
int OpenBus()
{
    static const OpenFunction RealOpen = Next<OpenFunction>("open");
    // O_CLOEXEC keeps the descriptor out of executed programs, where this map would not exist.
    // Each open reads the environment again and builds a separate bus.
    const int Fd = RealOpen("/dev/null", O_RDWR | O_CLOEXEC);
    if (Fd >= 0)
        Buses()[Fd] = std::make_unique<CEmulatedI2cBus>(CEmulatedI2cBus::ConfigFromEnvironment());
    return Fd;
}

mode_t ModeArgument(int Flags, va_list Arguments)
{
    // A mode argument is passed only with O_CREAT or O_TMPFILE. O_TMPFILE includes the O_DIRECTORY
    // bit, so the whole mask is compared to keep a plain O_DIRECTORY open from reading an argument
    // that was never passed.
    const bool bNeedsMode = (Flags & O_CREAT) != 0 || (Flags & O_TMPFILE) == O_TMPFILE;
    return bNeedsMode ? static_cast<mode_t>(va_arg(Arguments, unsigned)) : 0;
}

long Finish(CEmulatedI2cBus& Bus, long Result)
{
    // Follows the C library convention: -1 with errno set from the bus's Error, while byte counts
    // pass through.
    if (Result < 0)
        errno = Bus.Error;
    return Result;
}
} // namespace

VEX_EXPORT int open(const char* pPath, int Flags, ...)
{
    va_list Arguments;
    va_start(Arguments, Flags);
    const mode_t Mode = ModeArgument(Flags, Arguments);
    va_end(Arguments);
    if (IsBusName(pPath))
        return OpenBus();
    static const OpenFunction Real = Next<OpenFunction>("open");
    return Real(pPath, Flags, Mode);
}

VEX_EXPORT int open64(const char* pPath, int Flags, ...)
{
    va_list Arguments;
    va_start(Arguments, Flags);
    const mode_t Mode = ModeArgument(Flags, Arguments);
    va_end(Arguments);
    if (IsBusName(pPath))
        return OpenBus();
    static const OpenFunction Real = Next<OpenFunction>("open64");
    return Real(pPath, Flags, Mode);
}

VEX_EXPORT int openat(int DirFd, const char* pPath, int Flags, ...)
{
    va_list Arguments;
    va_start(Arguments, Flags);
    const mode_t Mode = ModeArgument(Flags, Arguments);
    va_end(Arguments);
    // Only pPath is compared, so DirFd is ignored and a name relative to a directory is never
    // taken for the bus.
    if (IsBusName(pPath))
        return OpenBus();
    static const OpenAtFunction Real = Next<OpenAtFunction>("openat");
    return Real(DirFd, pPath, Flags, Mode);
}

VEX_EXPORT int ioctl(int Fd, unsigned long Request, ...) noexcept
{
    va_list Arguments;
    va_start(Arguments, Request);
    // The argument is always read as a pointer; for I2C_SLAVE it holds the address itself, which
    // is cast back to an integer below.
    void* pArgument = va_arg(Arguments, void*);
    va_end(Arguments);
    CEmulatedI2cBus* pBus = BusOf(Fd);
    if (!pBus)
    {
        static const auto Real = Next<int (*)(int, unsigned long, ...)>("ioctl");
        return Real(Fd, Request, pArgument);
    }
    switch (Request)
    {
    case I2C_FUNCS: *static_cast<unsigned long*>(pArgument) = pBus->Functions(); return 0;
    case I2C_SLAVE:
    case I2C_SLAVE_FORCE:
        return pBus->Select(reinterpret_cast<unsigned long>(pArgument)) ? 0 : static_cast<int>(Finish(*pBus, -1));
    case I2C_RDWR:
        return static_cast<int>(Finish(*pBus, pBus->Transfer(*static_cast<i2c_rdwr_ioctl_data*>(pArgument))));
    // A request the bus does not handle fails with ENOTTY, the errno for an ioctl the device does
    // not support.
    default: errno = ENOTTY; return -1;
    }
}

VEX_EXPORT ssize_t read(int Fd, void* pBuffer, size_t SizeBytes)
{
    if (CEmulatedI2cBus* pBus = BusOf(Fd))
        return Finish(*pBus, pBus->Read(static_cast<uint8_t*>(pBuffer), SizeBytes));
    static const auto Real = Next<ssize_t (*)(int, void*, size_t)>("read");
    return Real(Fd, pBuffer, SizeBytes);
}

VEX_EXPORT ssize_t write(int Fd, const void* pData, size_t SizeBytes)
{
    if (CEmulatedI2cBus* pBus = BusOf(Fd))
        return Finish(*pBus, pBus->Write(static_cast<const uint8_t*>(pData), SizeBytes));
    static const auto Real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    return Real(Fd, pData, SizeBytes);
}

VEX_EXPORT int close(int Fd)
{
    // This does nothing for descriptors that are not buses. The real close then frees the
    // /dev/null descriptor so its number can be reused.
    Buses().erase(Fd);
    static const auto Real = Next<int (*)(int)>("close");
    return Real(Fd);
}
