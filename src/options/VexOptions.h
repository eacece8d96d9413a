#ifndef OPTIONS_VEXOPTIONS_H
#define OPTIONS_VEXOPTIONS_H

#include <cstddef>
#include <string>

// Table-driven command-line processing shared by the daemons. A program
// declares a table of OptionDefinition_t rows and an options record derived
// from BaseOpts_t; the processor applies the table's defaults, then the
// command line, through the rows' handlers, and prints the usage text from the
// same table. The processor knows nothing about any particular option and
// keeps no state between calls.
namespace VexOptions
{

// Base of every program's options record. Handlers receive a BaseOpts_t* and
// treat it as pointing to their program's derived record.
struct BaseOpts_t
{
    // The first command-line word, as it stood.
    std::string ProgramName;
};

// Called when an option is applied. Value is the row's DefaultValue while
// defaults are applied, the following word for a row with an ArgName, null
// for a flag, and the word itself for the positional row.
typedef void (*OptionHandler_t)(BaseOpts_t* pOptions, const char* value);

// One row of an option table. Every string is static and owned by the
// program; the processor neither copies nor frees them.
//
// Row order matters: defaults are applied in row order, the first matching
// row wins, and the usage text lists rows in order. A row with neither a short
// nor a long name is the positional row and receives every word that is
// neither an option nor an option's value (the last such row counts).
struct OptionDefinition_t
{
    const char* ShortName;    // without its "-", may be null
    const char* LongName;     // without its "--", may be null
    const char* ArgName;      // non-null: the option takes the next word as its value
    const char* Description;  // one-line help text, may be null
    OptionHandler_t Handler;  // may be null only in a row without DefaultValue
    const char* DefaultValue; // applied through Handler before the command line, may be null
};

// Sets opts->ProgramName from argv[0] (when argc > 0), calls the handler of
// every row that has a DefaultValue in table order, then walks argv[1..argc-1]:
//   - a word after an option with an ArgName is that option's value, taken
//     unchanged even when it begins with "-";
//   - a word matching a row (IsShortOpt, then IsLongOpt) applies it: a flag's
//     handler is called with null, a value option waits for the next word;
//   - any other word, unknown options included, goes to the positional
//     handler, or is ignored when the table has no positional row.
// A value option as the last word is dropped. A value is never attached with
// "=": "--name=value" is a positional word.
// OptionDefs and opts must not be null. Returns true; callers still treat
// false as a reason to print the usage text.
bool ProcessOptions(int argc, const char** argv, const OptionDefinition_t* OptionDefs, size_t count, BaseOpts_t* opts);

// True, with index set to the row, when arg is "-" followed by a text that
// equals the ShortName of a row or is the beginning of it; the first such row
// in table order matches. "-" alone matches the first row with a short name.
// A word beginning with "--" never matches. arg must not be null; index is
// left unchanged when there is no match.
bool IsShortOpt(const char* arg, int& index, const OptionDefinition_t* OptionDefs, size_t count);

// The same for "--" and the LongName. "--" alone matches the first row with a
// long name.
bool IsLongOpt(const char* arg, int& index, const OptionDefinition_t* OptionDefs, size_t count);

// Writes the usage text to standard output: "<name> Usage:", one line per row
// (names column, argument column, description and " [default]", separated by
// tabs), then an empty line. OptionDefs must not be null.
void PrintUsage(const OptionDefinition_t* OptionDefs, size_t count, std::string name);

} // namespace VexOptions

#endif
