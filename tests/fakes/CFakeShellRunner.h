#ifndef TESTS_FAKES_CFAKESHELLRUNNER_H
#define TESTS_FAKES_CFAKESHELLRUNNER_H

#include "IShellRunner.h"

#include <functional>
#include <string>
#include <vector>

// A shell that runs nothing: it records every command line and then calls
// OnRun, if set, so a test can play the command's effect (for example the
// kernel's ARP table gaining an entry after a ping).
class CFakeShellRunner : public IShellRunner
{
public:
    void Run(const std::string& Command) override
    {
        Commands.push_back(Command);
        if (OnRun)
            OnRun(Command);
    }

    std::vector<std::string> Commands;
    std::function<void(const std::string& Command)> OnRun;
};

#endif
