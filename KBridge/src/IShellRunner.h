#ifndef KBRIDGE_ISHELLRUNNER_H
#define KBRIDGE_ISHELLRUNNER_H

#include <string>

// Runs command lines through the shell, for the few platform commands the
// bridge needs (the ping that fills the ARP table).
class IShellRunner
{
public:
    virtual ~IShellRunner() = default;

    // Runs Command through the shell and returns once it has ended. The
    // command's exit status, and a failure to start it at all, are not
    // reported: callers only ever look at what the command leaves behind.
    virtual void Run(const std::string& Command) = 0;
};

#endif
