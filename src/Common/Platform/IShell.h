#ifndef COMMON_PLATFORM_ISHELL_H
#define COMMON_PLATFORM_ISHELL_H

#include <string>

// A daemon's way to the operating system's commands. Every shell command the
// manager runs (uci, wifi, the init scripts, reboot, wget, Pakunwrap, touch,
// rm, sysupgrade, T6PostUpdate) and every wait it makes between them, and the
// bridge's ping that fills the ARP table, go through one IShell, so that the
// order of commands and waits is in one place and a test can record it
// without anything running or waiting.
class IShell
{
public:
    virtual ~IShell() = default;

    // Runs Command through the shell and returns once the command has closed
    // its standard output, with everything it wrote there. Standard error is
    // not captured and the exit status is not reported. A command that cannot
    // be started gives an empty output, which callers treat as a failed
    // command; it never throws.
    //
    // Command is shell text: whatever part of it comes from outside the
    // program must be quoted first (see ShellQuote.h).
    virtual std::string RunCommand(const std::string& Command) = 0;

    // Waits Seconds seconds, for something a command started to settle.
    virtual void Sleep(unsigned Seconds) = 0;
};

#endif
