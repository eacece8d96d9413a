// Pakwrap: writes a package from one or more files.
//
//   Pakwrap -o PACKAGE -c COMPONENT [-s] FILE [-c COMPONENT [-s] FILE ...]
//
// Each FILE becomes one payload, in the order given, tagged with the
// component id before it; -s sets that payload's strip option.
#include "PackageBuilder.h"
#include "PackageFormat.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
// One payload to build: its component id, its strip option and the file it is read from, kept in
// command-line order.
struct Input_t
{
    uint32_t ComponentId;
    bool Strip;
    std::string Path;
};

struct Config_t
{
    std::string Output;
    std::vector<Input_t> Inputs;
};

const char* const c_Usage = "usage: Pakwrap -o PACKAGE -c COMPONENT [-s] FILE [-c COMPONENT [-s] FILE ...]\n"
                            "  -o, --output PACKAGE      package file to write\n"
                            "  -c, --component ID        component id (1 to 4294967295) of the next FILE\n"
                            "  -s, --strip               ask for the next FILE to be extracted as bare data\n"
                            "  -h, --help                show this help\n";

// Only 1 to 10 decimal digits get past the first check, so stoull cannot throw here. Ten digits
// can still exceed 32 bits, which is why the range is checked as well: "4294967296" and "0" are
// refused, and "+5" or " 5" fail the digit check.
bool ParseComponentId(const std::string& Text, uint32_t& Id)
{
    if (Text.empty() || Text.size() > 10 || Text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long Value = std::stoull(Text);
    if (Value == 0 || Value > 0xFFFFFFFFull)
        return false;
    Id = static_cast<uint32_t>(Value);
    return true;
}

// Returns an error text, empty on success.
std::string Parse(const std::vector<std::string>& Args, Config_t& Config, bool& ShowHelp)
{
    // These hold the options pending for the next file. They are cleared once a file takes them,
    // so each -c applies to exactly one file, and a second -c before a file replaces the first.
    bool HaveComponent = false;
    uint32_t ComponentId = 0;
    bool Strip = false;
    for (size_t i = 0; i < Args.size(); ++i)
    {
        const std::string& Arg = Args[i];
        const bool TakesValue = Arg == "-o" || Arg == "--output" || Arg == "-c" || Arg == "--component";
        // This test comes before the option is handled, so Args[++i] below never reads past the
        // end.
        if (TakesValue && i + 1 == Args.size())
            return "option " + Arg + " needs a value";
        // -h does not stop parsing. main tests ShowHelp before the error text, so help is printed
        // whenever -h came before the point where parsing stopped.
        if (Arg == "-h" || Arg == "--help")
            ShowHelp = true;
        else if (Arg == "-o" || Arg == "--output")
            Config.Output = Args[++i];
        else if (Arg == "-c" || Arg == "--component")
        {
            if (!ParseComponentId(Args[++i], ComponentId))
                return "component id '" + Args[i] + "' is not a number from 1 to 4294967295";
            HaveComponent = true;
        }
        else if (Arg == "-s" || Arg == "--strip")
            Strip = true;
        else if (!Arg.empty() && Arg[0] == '-')
            return "unknown option " + Arg;
        else
        {
            if (!HaveComponent)
                return "file " + Arg + " has no component id: give -c ID before it";
            Config.Inputs.push_back({ComponentId, Strip, Arg});
            HaveComponent = false;
            Strip = false;
        }
    }
    // With help asked for, a missing -o or a missing file is not an error.
    if (ShowHelp)
        return "";
    // A pending -c or -s here has no file left to apply to.
    if (HaveComponent || Strip)
        return "the last -c or -s is not followed by a file";
    if (Config.Output.empty())
        return "no package file named (-o PACKAGE)";
    if (Config.Inputs.empty())
        return "no payload file named";
    return "";
}

bool ReadFile(const std::string& Path, std::vector<uint8_t>& Bytes, std::string& Error)
{
    std::error_code Ignored;
    // An existing path that is not a regular file, such as a directory or a device, is refused.
    // The error code keeps filesystem errors from throwing; if exists itself fails, the open below
    // is left to report the problem.
    if (std::filesystem::exists(Path, Ignored) && !std::filesystem::is_regular_file(Path, Ignored))
    {
        Error = Path + " is not a regular file";
        return false;
    }
    // Opening at the end lets tellg give the size directly; a failed open gives -1.
    std::ifstream In(Path, std::ios::binary | std::ios::ate);
    const std::streamoff Size = In ? static_cast<std::streamoff>(In.tellg()) : -1;
    if (Size < 0)
    {
        Error = "cannot open " + Path;
        return false;
    }
    // The size is refused before any memory is allocated for it.
    if (static_cast<uint64_t>(Size) > PackageManagement::c_MaxPayloadDataLength)
    {
        Error = Path + " has " + std::to_string(Size) + " bytes; a payload holds at most " +
                std::to_string(PackageManagement::c_MaxPayloadDataLength);
        return false;
    }
    Bytes.resize(static_cast<size_t>(Size));
    In.seekg(0);
    In.read(reinterpret_cast<char*>(Bytes.data()), Size);
    // The stream state, the byte count and the peek at end of file together refuse a file that
    // shrank (short count) or grew (more bytes after Size) between tellg and the read.
    if (!In || In.gcount() != Size || In.peek() != std::ifstream::traits_type::eof())
    {
        Error = "cannot read " + Path + " (unreadable, or changed while read)";
        return false;
    }
    return true;
}

bool WriteFile(const std::string& Path, const std::vector<uint8_t>& Bytes)
{
    // trunc empties an existing file before the package is written.
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    if (Out)
        Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    // close flushes, and a failed flush or close sets the stream's fail state, so the single test
    // after it covers both the write and the close.
    if (Out)
        Out.close();
    if (Out)
        return true;
    // A failed write leaves no partial package behind.
    std::remove(Path.c_str());
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    Config_t Config;
    bool ShowHelp = false;
    // argv[0], the program name, is not passed to Parse.
    const std::string Error = Parse(std::vector<std::string>(argv + 1, argv + argc), Config, ShowHelp);
    if (ShowHelp)
    {
        std::cout << c_Usage;
        return 0;
    }
    if (!Error.empty())
    {
        std::cerr << "Pakwrap: " << Error << "\n" << c_Usage;
        // Status 2 means the command line was wrong, 1 means a file could not be read or written,
        // and 0 means success.
        return 2;
    }

    PackageManagement::CPackageBuilder Builder;
    for (const Input_t& Input : Config.Inputs)
    {
        std::vector<uint8_t> Data;
        std::string ReadError;
        if (!ReadFile(Input.Path, Data, ReadError))
        {
            std::cerr << "Pakwrap: " << ReadError << "\n";
            return 1;
        }
        // ReadFile has already refused any file over the payload limit, so that case ends with an
        // error message rather than reaching AddPayload's assertion.
        Builder.AddPayload(Input.ComponentId, Data, Input.Strip);
    }
    // The whole package is built in memory before the output is opened, so a failed input read
    // never touches the output file.
    const std::vector<uint8_t> Package = Builder.Build();
    if (!WriteFile(Config.Output, Package))
    {
        std::cerr << "Pakwrap: cannot write " << Config.Output << "\n";
        return 1;
    }
    std::cout << "Pakwrap: wrote " << Config.Output << " (" << Config.Inputs.size() << " payloads, " << Package.size()
              << " bytes)\n";
    return 0;
}
