/*
 * Drives VexOptions::ProcessOptions, IsShortOpt and IsLongOpt over tables whose handlers are
 * Record<N>, so each run yields a log of handler calls in order. The logs show the rules: defaults
 * are applied first, in table order, then each word is matched by prefix against the first row
 * that fits, a value option takes the next word unchanged, words that match nothing go to the last
 * row without names, and broken contracts end the program through assert.
 */
#include "RecordingOptions.h"
#include "VexOptions.h"

#include <gtest/gtest.h>

#include <vector>

using VexOptions::OptionDefinition_t;

namespace
{

// The rows cover each shape: both names, short only, long only, positional, a value option without
// a handler, a two-letter short name, and two long names sharing the prefix eth, so row order
// decides abbreviations.
const OptionDefinition_t c_Table[] = {
    {"h", "help", nullptr, "Help", Record<0>, nullptr},
    {"e", "ethif", "Interface", "Interface", Record<1>, "eth1"},
    {"v", nullptr, nullptr, "Verbose", Record<2>, nullptr},
    {nullptr, "rbi", "File", "Init file", Record<3>, "/init"},
    {nullptr, nullptr, nullptr, "Words", Record<4>, nullptr},
    {"x", "xtra", "X", "Value without handler", nullptr, nullptr},
    {"ww", "wide", nullptr, "Two-letter short name", Record<6>, nullptr},
    {nullptr, "ethmode", nullptr, "Shares a prefix with ethif", Record<7>, nullptr},
};
const size_t c_Rows = sizeof(c_Table) / sizeof(c_Table[0]);

// Prepends the program name and returns the handler log; each call also expects ProcessOptions to
// return true.
std::string Parse(std::vector<const char*> Args, const OptionDefinition_t* pTable = c_Table, size_t Rows = c_Rows)
{
    Args.insert(Args.begin(), "prog");
    RecordingOpts_t Options;
    EXPECT_TRUE(VexOptions::ProcessOptions(static_cast<int>(Args.size()), Args.data(), pTable, Rows, &Options));
    return Options.Log;
}

struct ProcessCase_t
{
    std::vector<const char*> Args;
    const char* Log;
};

// Each log begins 1=eth1 3=/init, the defaults of rows 1 and 3, before any word is handled. For
// example --eth fits both ethif (row 1) and ethmode (row 7) and takes row 1, the earlier, so eth0
// becomes its value; -x finds row 5, which has no handler, so word goes to the positional row 4.
const ProcessCase_t c_ProcessCases[] = {
    {{}, "1=eth1 3=/init"},
    {{"-e", "eth0"}, "1=eth1 3=/init 1=eth0"},
    {{"--ethif", "eth0", "--rbi", "/x"}, "1=eth1 3=/init 1=eth0 3=/x"},
    {{"-e", "a", "-e", "b"}, "1=eth1 3=/init 1=a 1=b"},
    {{"-v", "-v", "-v"}, "1=eth1 3=/init 2 2 2"},
    // A value is taken unchanged, even when it looks like an option.
    {{"-e", "-v"}, "1=eth1 3=/init 1=-v"},
    {{"--rbi", "--help"}, "1=eth1 3=/init 3=--help"},
    // A value option as the last word is dropped.
    {{"-e"}, "1=eth1 3=/init"},
    {{"-v", "--rbi"}, "1=eth1 3=/init 2"},
    // Abbreviations: the first row in table order whose name begins with the text.
    {{"--he"}, "1=eth1 3=/init 0"},
    {{"--eth", "eth0"}, "1=eth1 3=/init 1=eth0"},
    {{"--ethm"}, "1=eth1 3=/init 7"},
    {{"-w"}, "1=eth1 3=/init 6"},
    {{"-ww"}, "1=eth1 3=/init 6"},
    {{"-"}, "1=eth1 3=/init 0"},
    {{"--"}, "1=eth1 3=/init 0"},
    // Longer than any name, or with "=", is no option: the positional row gets it.
    {{"-hx"}, "1=eth1 3=/init 4=-hx"},
    {{"-wwx"}, "1=eth1 3=/init 4=-wwx"},
    {{"--helpme"}, "1=eth1 3=/init 4=--helpme"},
    {{"--ethif=eth0"}, "1=eth1 3=/init 4=--ethif=eth0"},
    {{"-ethif"}, "1=eth1 3=/init 4=-ethif"},
    {{"---"}, "1=eth1 3=/init 4=---"},
    {{"word", ""}, "1=eth1 3=/init 4=word 4="},
    // A value option without a handler consumes nothing.
    {{"-x", "word"}, "1=eth1 3=/init 4=word"},
    {{"one", "-v", "two", "-e", "eth2", "three"}, "1=eth1 3=/init 4=one 2 4=two 1=eth2 4=three"},
};

} // namespace

// Each case runs on a fresh options record; SCOPED_TRACE quotes the words, empty ones included, so
// a failing case names itself.
TEST(ProcessOptionsTest, CommandLineWordsCallHandlersInOrder)
{
    for (const ProcessCase_t& Case : c_ProcessCases)
    {
        std::string Words;
        for (const char* Arg : Case.Args)
        {
            Words += std::string("'") + Arg + "' ";
        }
        SCOPED_TRACE(Words);
        EXPECT_EQ(Case.Log, Parse(Case.Args));
    }
}

// ProgramName takes the first word whole, path included.
TEST(ProcessOptionsTest, FirstWordBecomesProgramName)
{
    const char* Args[] = {"/usr/bin/T6Manager", "-v"};
    RecordingOpts_t Options;
    VexOptions::ProcessOptions(2, Args, c_Table, c_Rows, &Options);
    EXPECT_EQ("/usr/bin/T6Manager", Options.ProgramName);
}

// With a count of zero and a null argv there is no program name, yet the defaults still run.
TEST(ProcessOptionsTest, NoWordsStillAppliesDefaults)
{
    RecordingOpts_t Options;
    EXPECT_TRUE(VexOptions::ProcessOptions(0, nullptr, c_Table, c_Rows, &Options));
    EXPECT_EQ("", Options.ProgramName);
    EXPECT_EQ("1=eth1 3=/init", Options.Log);
}

// A row count of zero hides the whole table: no defaults, no options and no positional row, so the
// log stays empty.
TEST(ProcessOptionsTest, CountZeroCallsNoHandler)
{
    EXPECT_EQ("", Parse({"-h", "--rbi", "x", "word"}, c_Table, 0));
}

// Without a positional row the words that match nothing (stray, --ethif=x, -q) are dropped, and so
// is the final -e that lacks a value; only -v and -e eth0 reach handlers, and row 1 has no
// default.
TEST(ProcessOptionsTest, NoPositionalRowIgnoresStrayWords)
{
    const OptionDefinition_t Table[] = {
        {"v", nullptr, nullptr, "Verbose", Record<0>, nullptr},
        {"e", "ethif", "Interface", "Interface", Record<1>, nullptr},
    };
    EXPECT_EQ("0 1=eth0", Parse({"stray", "-v", "--ethif=x", "-q", "-e", "eth0", "-e"}, Table, 2));
}

// Words go to row 2, the last positional row, not to row 0; its default start is applied before
// them.
TEST(ProcessOptionsTest, LastPositionalRowReceivesWords)
{
    const OptionDefinition_t Table[] = {
        {nullptr, nullptr, nullptr, "First", Record<0>, nullptr},
        {"v", nullptr, nullptr, "Verbose", Record<1>, nullptr},
        {nullptr, nullptr, nullptr, "Second", Record<2>, "start"},
    };
    EXPECT_EQ("2=start 2=a 1 2=b", Parse({"a", "-v", "b"}, Table, 3));
}

// Only the last positional row counts, and it has no handler, so a and b are lost and the handler
// on row 0 is never called.
TEST(ProcessOptionsTest, PositionalRowWithoutHandlerDropsWords)
{
    const OptionDefinition_t Table[] = {
        {nullptr, nullptr, nullptr, "Words", Record<0>, nullptr},
        {nullptr, nullptr, nullptr, "Words", nullptr, nullptr},
        {"v", nullptr, nullptr, "Verbose", Record<2>, nullptr},
    };
    EXPECT_EQ("2", Parse({"a", "-v", "b"}, Table, 3));
}

// Each function reports a match and sets Index to the row; with no match Index ends at -1, its
// value before the call. A single dash is tried against short names only and a double dash against
// long names only, each by prefix, so "-" and "--" both match row 0.
TEST(IsOptTest, MatchesShortAndLongFormsByPrefix)
{
    struct Case_t
    {
        const char* Arg;
        int Short; // expected row, -1 for no match
        int Long;
    };
    const Case_t Cases[] = {
        {"", -1, -1},      {"-", 0, -1},     {"--", -1, 0},     {"-h", 0, -1},
        {"--help", -1, 0}, {"-e", 1, -1},    {"--e", -1, 1},    {"--ethmode", -1, 7},
        {"-w", 6, -1},     {"-wwx", -1, -1}, {"-help", -1, -1}, {"--ethif=eth0", -1, -1},
        {"--rbi", -1, 3},  {"-rbi", -1, -1}, {"help", -1, -1},  {"---", -1, -1},
    };
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Arg);
        int Index = -1;
        EXPECT_EQ(Case.Short >= 0, VexOptions::IsShortOpt(Case.Arg, Index, c_Table, c_Rows));
        EXPECT_EQ(Case.Short, Index);
        Index = -1;
        EXPECT_EQ(Case.Long >= 0, VexOptions::IsLongOpt(Case.Arg, Index, c_Table, c_Rows));
        EXPECT_EQ(Case.Long, Index);
    }
}

// Null tables, a null options record, a null argument and a default on a row without a handler
// each fail an assert in the options source, whose message EXPECT_DEATH matches; these checks need
// a build in which assert is active.
TEST(ProcessOptionsDeathTest, BrokenContractsEndTheProgram)
{
    RecordingOpts_t Options;
    const char* Args[] = {"prog"};
    int Index = 0;
    const OptionDefinition_t DefaultWithoutHandler[] = {
        {"e", "ethif", "Interface", "Interface", nullptr, "eth1"},
    };
    EXPECT_DEATH(VexOptions::ProcessOptions(1, Args, nullptr, 0, &Options),
                 "src/options:[0-9]+: Assertion `OptionDefs' failed");
    EXPECT_DEATH(VexOptions::ProcessOptions(1, Args, c_Table, c_Rows, nullptr),
                 "src/options:[0-9]+: Assertion `opts' failed");
    EXPECT_DEATH(VexOptions::ProcessOptions(1, Args, DefaultWithoutHandler, 1, &Options),
                 "src/options:[0-9]+: Assertion `Def.Handler' failed");
    EXPECT_DEATH(VexOptions::IsShortOpt(nullptr, Index, c_Table, c_Rows), "src/options:[0-9]+: Assertion `arg' failed");
    EXPECT_DEATH(VexOptions::IsLongOpt(nullptr, Index, c_Table, c_Rows), "src/options:[0-9]+: Assertion `arg' failed");
    EXPECT_DEATH(VexOptions::IsLongOpt("--help", Index, nullptr, 3), "src/options:[0-9]+: Assertion `OptionDefs");
    EXPECT_DEATH(VexOptions::PrintUsage(nullptr, 0, "prog"), "src/options:[0-9]+: Assertion `OptionDefs' failed");
}
