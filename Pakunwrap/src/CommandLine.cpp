/*
 * Declares the package unwrapper's options once, in a Clara parser, and uses that parser both to
 * fill a ConfigData_t from argv and to produce the usage text. Each call builds a fresh parser, so
 * parsing and help always describe the same options.
 */
#include "CommandLine.h"

// The parser defines functions in its header, so this is the one file that
// includes it.
#include <clara.h>

namespace Pakunwrap
{
namespace
{
Clara::CommandLine<ConfigData_t> MakeParser()
{
    Clara::CommandLine<ConfigData_t> Parser;
    Parser.bindProcessName(&ConfigData_t::ProcessName);
    Parser["-?"]["-h"]["--help"].describe("Show This Help").bind(&ConfigData_t::ShowHelp);
    Parser[1].describe("Input Binary Blob").bind(&ConfigData_t::Source, "Package File");
    Parser["-o"]["--output"].describe("Output Payload").bind(&ConfigData_t::Destination, "Payload Output");
    Parser["-P"].describe("Print Configuration").bind(&ConfigData_t::PrintConfig);
    Parser["-s"]["--strip"]
        .describe("Strip the Payload header from the front of the Payload (Default if payload has the strip option "
                  "set)")
        .bind(&ConfigData_t::Strip);
    Parser["--no-strip"]
        .describe("Prevent Payload header from being stripped (overrides -s)")
        .bind(&ConfigData_t::NoStrip);
    Parser["-c"]["--component"].describe("Component ID").bind(&ConfigData_t::ComponentId, "ComponentID");
    // An unknown token throws instead of being left over, so a misspelt option fails the parse
    // rather than being ignored.
    Parser.setThrowOnUnrecognisedTokens(true);
    return Parser;
}
} // namespace

void ParseCommandLine(int argc, const char* const* argv, ConfigData_t& Config)
{
    // argsToVector copies argv into strings for the parser.
    MakeParser().parseInto(Clara::argsToVector(argc, argv), Config);
}

std::string UsageText(const std::string& ProcessName)
{
    return MakeParser().usage(ProcessName);
}
} // namespace Pakunwrap
