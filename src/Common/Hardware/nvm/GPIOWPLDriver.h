#ifndef COMMON_HARDWARE_NVM_GPIOWPLDRIVER_H
#define COMMON_HARDWARE_NVM_GPIOWPLDRIVER_H

#include "I2CEEPROMDriver.h"

#include <functional>
#include <string>

// The EEPROM's write-protect line on GPIO 20, driven through sysfs with shell
// commands. Level 1 protects the EEPROM, 0 allows writes.
//
// Construction exports the line, makes it an output and raises it, so the
// EEPROM is protected from then on. Command results are not checked: on a
// unit without the line the commands fail and the driver does nothing.
class CGPIOWPLDriver : public CI2CEEPROMDriver::IWriteProtectInterface
{
public:
    // Runs one shell command line; its result is ignored.
    using CommandRunner_t = std::function<void(const std::string& Command)>;

    // Runs the commands through system().
    CGPIOWPLDriver();
    // Runs the commands through RunCommand instead, which must be callable.
    explicit CGPIOWPLDriver(CommandRunner_t RunCommand);

    // Lowers the line.
    void DisableWriteProtect() override;
    // Waits 10 ms, for the page write cycle the line was lowered for, then
    // raises the line.
    void EnableWriteProtect() override;

private:
    CommandRunner_t m_RunCommand;
};

#endif
