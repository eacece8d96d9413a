#ifndef KBRIDGE_LINUXSHELLRUNNER_H
#define KBRIDGE_LINUXSHELLRUNNER_H

#include "IShellRunner.h"

// Runs command lines with the system's /bin/sh, blocking the caller until the
// command ends.
class CLinuxShellRunner : public IShellRunner
{
public:
    void Run(const std::string& Command) override;
};

#endif
