/*
 * Drives the EEPROM's write-protect line through sysfs shell commands, run either by system() or
 * by an injected runner. The constructor exports the line, makes it an output and raises it. Each
 * page write is then bracketed by DisableWriteProtect, which lowers the line, and
 * EnableWriteProtect, which waits out the write cycle before raising it again.
 */
#include "GPIOWPLDriver.h"

#include "VexAssert.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

namespace
{
const char* const c_Source = "src/Common/Hardware/nvm/GPIOWPLDriver";

const char* const c_ExportCommand = "echo 20 > /sys/class/gpio/export";
const char* const c_DirectionCommand = "echo out > /sys/class/gpio/gpio20/direction";
const char* const c_ProtectCommand = "echo 1 > /sys/class/gpio/gpio20/value";
const char* const c_UnprotectCommand = "echo 0 > /sys/class/gpio/gpio20/value";

// The EEPROM's longest page write cycle.
const std::chrono::milliseconds c_WriteCycle(10);

void RunThroughShell(const std::string& Command)
{
    // The exit status is dropped on purpose: on a unit without the line each command simply fails.
    const int Ignored = std::system(Command.c_str());
    static_cast<void>(Ignored);
}
} // namespace

CGPIOWPLDriver::CGPIOWPLDriver() : CGPIOWPLDriver(RunThroughShell)
{
}

CGPIOWPLDriver::CGPIOWPLDriver(CommandRunner_t RunCommand) : m_RunCommand(std::move(RunCommand))
{
    VEX_ASSERT(m_RunCommand, c_Source);
    m_RunCommand(c_ExportCommand);
    m_RunCommand(c_DirectionCommand);
    m_RunCommand(c_ProtectCommand);
}

void CGPIOWPLDriver::DisableWriteProtect()
{
    m_RunCommand(c_UnprotectCommand);
}

void CGPIOWPLDriver::EnableWriteProtect()
{
    std::this_thread::sleep_for(c_WriteCycle);
    m_RunCommand(c_ProtectCommand);
}
