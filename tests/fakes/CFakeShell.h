#ifndef TESTS_FAKES_CFAKESHELL_H
#define TESTS_FAKES_CFAKESHELL_H

#include "IShell.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// A shell that runs nothing and never waits. Every command and every wait
// goes into Events in the order they come, a wait as "sleep N" (neither daemon
// runs a command of that name). A command's output is OnCommand's result when
// OnCommand is set (it may also play the command's effect, such as removing a
// file or the kernel's ARP table gaining an entry after a ping), else
// Outputs[command], else empty.
class CFakeShell : public IShell
{
public:
    std::string RunCommand(const std::string& Command) override
    {
        Events.push_back(Command);
        if (OnCommand)
            return OnCommand(Command);
        const auto Output = Outputs.find(Command);
        return Output == Outputs.end() ? std::string() : Output->second;
    }

    void Sleep(unsigned Seconds) override { Events.push_back("sleep " + std::to_string(Seconds)); }

    std::vector<std::string> Events;
    std::map<std::string, std::string> Outputs;
    std::function<std::string(const std::string& Command)> OnCommand;
};

#endif
