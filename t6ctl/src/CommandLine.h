#ifndef T6CTL_COMMANDLINE_H
#define T6CTL_COMMANDLINE_H

#include <cstdint>
#include <string>
#include <vector>

namespace T6Ctl
{
// Exit statuses of the tool.
constexpr int c_Exit_Success = 0;
constexpr int c_Exit_Failed = 1;  // the module reported (or showed) a failure
constexpr int c_Exit_Usage = 2;   // bad usage; nothing was sent
constexpr int c_Exit_Timeout = 3; // no answer in time

// What the command line asks for, checked: every value the module would get
// is already converted and within its range.
struct Invocation_t
{
    // The command words, e.g. {"serial", "set"} or {"discover"}.
    std::vector<std::string> Command;

    // Global options.
    std::string Interface;  // -i; empty: the one routing to 224.0.0.1
    std::string ModuleText; // -m as given; empty: found by discovery
    bool bModuleIsNodeId = false;
    uint32_t ModuleNodeId = 0;
    uint32_t ModuleAddress = 0;
    bool bJson = false;
    bool bYes = false;
    uint32_t TimeoutMs = 3000; // --timeout: how long to wait for an answer

    // Command options.
    uint32_t DurationMs = 0; // --time; 0: the command's own default
    bool bFollow = false;
    uint32_t Component = 12;
    uint32_t WaitMs = 60000; // --wait: how long mode set waits for the restart

    // Command arguments.
    uint32_t Type = 0;          // serial and MAC type, mode
    std::vector<uint8_t> Bytes; // serial number characters, store data
    uint32_t ObjectId = 0;
    uint32_t ElementSize = 0;
    uint32_t Index = 0;
    bool bDhcp = false;
    uint32_t Address = 0; // lan set
    uint32_t Netmask = 0;
    std::string Package; // update
    std::string Radar;   // radar watch, as given (may be empty)
};

struct ParseResult_t
{
    enum Outcome_t
    {
        e_Run,
        e_Help,
        e_Error,
    };
    Outcome_t Outcome = e_Error;
    // The help text (e_Help) or the one-line error without a newline
    // (e_Error).
    std::string Text;
    Invocation_t Invocation;
};

// Parses the arguments after the program name. Options may stand anywhere;
// "--" ends them. --help (or -h) gives the help of the deepest command named
// before it.
ParseResult_t ParseCommandLine(const std::vector<std::string>& Arguments);
} // namespace T6Ctl

#endif
