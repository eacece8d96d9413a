/*
 * ProcessOptions applies the table's defaults, then walks argv with IsShortOpt and IsLongOpt,
 * which both search the table by prefix through FindRow. PrintUsage formats each row into fixed
 * columns with UsageLine. Nothing is kept between calls: every result reaches the caller's record
 * through the row handlers.
 */
#include "VexOptions.h"

#include "VexAssert.h"

#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace VexOptions
{

namespace
{
const char* const c_Source = "src/options";

// Matches Text against the names picked by Name in table order. Comparing at
// most strlen(Text) characters lets an abbreviation match every name it
// begins, and the first row in table order then wins.
bool FindRow(const char* Text, const char* OptionDefinition_t::*Name, int& index, const OptionDefinition_t* OptionDefs,
             size_t count)
{
    // A null table is accepted only when it has no rows.
    VEX_ASSERT(OptionDefs != nullptr || count == 0, c_Source);
    const size_t Length = std::strlen(Text);
    for (size_t Row = 0; Row < count; ++Row)
    {
        const char* RowName = OptionDefs[Row].*Name;
        // Example: Text "ver" matches "verbose" because only three characters are compared; an
        // empty Text matches the first non-null name.
        if (RowName != nullptr && std::strncmp(Text, RowName, Length) == 0)
        {
            index = static_cast<int>(Row);
            return true;
        }
    }
    return false;
}

// Built in its own stream so that whatever alignment or fill the program has
// left on std::cout cannot shift the columns.
std::string UsageLine(const OptionDefinition_t& Def)
{
    std::ostringstream Line;
    Line << std::right << std::setfill(' ') << '\t';
    if (Def.ShortName != nullptr && Def.LongName != nullptr)
    {
        // Example: "h" and "help" give "h,    help", with the long name right-aligned in eight
        // columns, so the column is ten characters wide like the other branches when names fit.
        Line << Def.ShortName << ',' << std::setw(8) << Def.LongName;
    }
    else if (Def.ShortName != nullptr)
    {
        Line << Def.ShortName << std::string(9, ' ');
    }
    else if (Def.LongName != nullptr)
    {
        Line << std::setw(10) << Def.LongName;
    }
    else
    {
        Line << std::string(10, ' ');
    }
    Line << '\t';
    if (Def.ArgName != nullptr)
    {
        // The argument name is padded to eight inside the angle brackets, ten columns like the
        // blank case.
        Line << '<' << std::setw(8) << Def.ArgName << '>';
    }
    else
    {
        Line << std::string(10, ' ');
    }
    Line << '\t';
    if (Def.Description != nullptr)
    {
        Line << Def.Description;
    }
    if (Def.DefaultValue != nullptr)
    {
        Line << " [" << Def.DefaultValue << ']';
    }
    return Line.str();
}
} // namespace

bool ProcessOptions(int argc, const char** argv, const OptionDefinition_t* OptionDefs, size_t count, BaseOpts_t* opts)
{
    VEX_ASSERT(OptionDefs, c_Source);
    VEX_ASSERT(opts, c_Source);
    if (argc > 0)
    {
        VEX_ASSERT(argv, c_Source);
        opts->ProgramName = argv[0];
    }

    // Each row without names replaces Positional, so the last such row counts.
    OptionHandler_t Positional = nullptr;
    for (size_t Row = 0; Row < count; ++Row)
    {
        const OptionDefinition_t& Def = OptionDefs[Row];
        // Defaults run in table order before any argv word, so a value on the command line later
        // overwrites them through the same handler.
        if (Def.DefaultValue != nullptr)
        {
            // A default with nowhere to go is a broken table, not something
            // to jump through a null pointer for.
            VEX_ASSERT(Def.Handler, c_Source);
            Def.Handler(opts, Def.DefaultValue);
        }
        if (Def.ShortName == nullptr && Def.LongName == nullptr)
        {
            Positional = Def.Handler;
        }
    }

    OptionHandler_t PendingValue = nullptr;
    for (int Word = 1; Word < argc; ++Word)
    {
        const char* Arg = argv[Word];
        // The word after a value option is consumed here, before any option matching, so "-e -v"
        // gives -e the value "-v".
        if (PendingValue != nullptr)
        {
            PendingValue(opts, Arg);
            PendingValue = nullptr;
            continue;
        }

        int Index = 0;
        // Index is meaningful only when one of the two matched; short matching is tried first, and
        // a "--" word can only pass IsLongOpt.
        if (IsShortOpt(Arg, Index, OptionDefs, count) || IsLongOpt(Arg, Index, OptionDefs, count))
        {
            const OptionDefinition_t& Def = OptionDefs[Index];
            if (Def.ArgName != nullptr)
            {
                // With a null handler PendingValue stays null, so the next word is matched as
                // usual instead of being taken as a value.
                PendingValue = Def.Handler;
            }
            else if (Def.Handler != nullptr)
            {
                Def.Handler(opts, nullptr);
            }
        }
        else if (Positional != nullptr)
        {
            Positional(opts, Arg);
        }
    }
    return true;
}

bool IsShortOpt(const char* arg, int& index, const OptionDefinition_t* OptionDefs, size_t count)
{
    VEX_ASSERT(arg, c_Source);
    if (arg[0] != '-' || arg[1] == '-')
    {
        return false;
    }
    return FindRow(arg + 1, &OptionDefinition_t::ShortName, index, OptionDefs, count);
}

bool IsLongOpt(const char* arg, int& index, const OptionDefinition_t* OptionDefs, size_t count)
{
    VEX_ASSERT(arg, c_Source);
    if (arg[0] != '-' || arg[1] != '-')
    {
        return false;
    }
    return FindRow(arg + 2, &OptionDefinition_t::LongName, index, OptionDefs, count);
}

void PrintUsage(const OptionDefinition_t* OptionDefs, size_t count, std::string name)
{
    VEX_ASSERT(OptionDefs, c_Source);
    std::cout << name << " Usage:" << std::endl;
    for (size_t Row = 0; Row < count; ++Row)
    {
        std::cout << UsageLine(OptionDefs[Row]) << std::endl;
    }
    std::cout << std::endl;
}

} // namespace VexOptions
