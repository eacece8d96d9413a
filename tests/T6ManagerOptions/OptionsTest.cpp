/*
 * Checks the manager's command-line table by passing argument lists through
 * VexOptions::ProcessOptions into a fresh Options_t and comparing its fields. Parse adds the
 * program name at the front, so each test lists only the words that follow it. c_ValueOptions
 * pairs each value-taking word with a pointer to the string field it fills and that field's
 * default. One loop can then cover every such option, short spellings included. Other tests pin
 * the exact PrintUsage text and require every handler to assert on a null record.
 */
#include "Options.h"

#include <gtest/gtest.h>

#include <vector>

using ManagerOptions::c_OptionCount;
using ManagerOptions::OptionTable;

namespace
{

// Args is taken by value so the program name can be inserted without touching the caller's list. A
// failed parse is recorded by EXPECT_TRUE, but whatever was parsed is still returned.
Options_t Parse(std::vector<const char*> Args)
{
    Args.insert(Args.begin(), "T6Manager");
    Options_t Options;
    EXPECT_TRUE(
        VexOptions::ProcessOptions(static_cast<int>(Args.size()), Args.data(), OptionTable, c_OptionCount, &Options));
    return Options;
}

struct ValueOption_t
{
    const char* Word;
    // A pointer to member, read as Options.*Field, so one row can name any string field of
    // Options_t.
    std::string Options_t::*Field;
    const char* Default;
};

// The "-e" and "-p" rows repeat EthIf and PIDFile, so short and long spellings are checked against
// the same field and default.
const ValueOption_t c_ValueOptions[] = {
    {"--ethif", &Options_t::EthIf, "eth1"},
    {"--pid", &Options_t::PIDFile, ""},
    {"--rbi", &Options_t::RBInit, "/etc/init.d/Skerrylink"},
    {"--wlCfg", &Options_t::WlanCfgName, "@wifi-iface[0]"},
    {"--T6Prefix", &Options_t::T6Prefix, "Kelvara_T6_"},
    {"--PSUPrefix", &Options_t::PSUPrefix, "Kelvara_PSU_"},
    {"--FailsafeSSID", &Options_t::FailsafeSSID, "Tdcdvwl_Hjgsrvxp"},
    {"--FailsafeKey", &Options_t::FailsafeKey, "Rjopxk_Wqqcpbqgg"},
    {"-e", &Options_t::EthIf, "eth1"},
    {"-p", &Options_t::PIDFile, ""},
};

} // namespace

TEST(ManagerOptionsTest, NoArgumentsGiveTableDefaults)
{
    const Options_t Options = Parse({});
    EXPECT_EQ("T6Manager", Options.ProgramName);
    EXPECT_FALSE(Options.Help);
    EXPECT_EQ(0, Options.Verbose);
    EXPECT_FALSE(Options.DispOpts);
    EXPECT_TRUE(Options.Detach);
    EXPECT_EQ(0, Options.PID);
    EXPECT_FALSE(Options.CheckCfg);
    for (const ValueOption_t& Option : c_ValueOptions)
    {
        SCOPED_TRACE(Option.Word);
        EXPECT_EQ(Option.Default, Options.*Option.Field);
    }
}

TEST(ManagerOptionsTest, ValueReplacesDefaultAndLastWordKeepsIt)
{
    for (const ValueOption_t& Option : c_ValueOptions)
    {
        SCOPED_TRACE(Option.Word);
        EXPECT_EQ("given", Parse({Option.Word, "given"}).*Option.Field);
        // With "-v" first and the value word last, the word has no value after it, and the field
        // must keep its default. For example, {"-v", "--ethif"} leaves EthIf at "eth1".
        EXPECT_EQ(Option.Default, Parse({"-v", Option.Word}).*Option.Field);
    }
}

TEST(ManagerOptionsTest, FlagsSetTheirFields)
{
    EXPECT_TRUE(Parse({"-h"}).Help);
    EXPECT_TRUE(Parse({"--help"}).Help);
    EXPECT_TRUE(Parse({"-d"}).DispOpts);
    EXPECT_FALSE(Parse({"-n"}).Detach);
    EXPECT_FALSE(Parse({"--no-detach"}).Detach);
    EXPECT_TRUE(Parse({"--CheckCfg"}).CheckCfg);
    EXPECT_EQ(2, Parse({"-v", "-v"}).Verbose);
    // An "-n" between the "-v" words does not reset the count, so three "-v" still give 3.
    EXPECT_EQ(3, Parse({"-v", "-n", "-v", "-v"}).Verbose);
}

TEST(ManagerOptionsTest, ValueHandlersIgnoreNullValue)
{
    for (const VexOptions::OptionDefinition_t& Row : OptionTable)
    {
        // Rows without an ArgName are flags, so only value-taking handlers are called with a null
        // value.
        if (Row.ArgName == nullptr)
        {
            continue;
        }
        SCOPED_TRACE(Row.LongName);
        // Starting from a non-default PIDFile means a handler that reset fields on a null value
        // would show up as a difference.
        Options_t Options = Parse({"-p", "/var/run/T6Manager.pid"});
        const Options_t Before = Options;
        // The handler is called directly with a null value. Afterwards, every string field must
        // still match the copy taken just before.
        Row.Handler(&Options, nullptr);
        for (const ValueOption_t& Option : c_ValueOptions)
        {
            EXPECT_EQ(Before.*Option.Field, Options.*Option.Field);
        }
    }
}

TEST(ManagerOptionsTest, UsageTextIsExact)
{
    // PrintUsage writes to stdout, so gtest's internal capture collects the text for an exact
    // comparison.
    testing::internal::CaptureStdout();
    VexOptions::PrintUsage(OptionTable, c_OptionCount, "T6Manager");
    EXPECT_EQ("T6Manager Usage:\n"
              "\th,    help\t          \tDisplay This Text\n"
              "\te,   ethif\t<Interface>\tThe Wired Interface to use [eth1]\n"
              "\tv         \t          \tVerbose\n"
              "\td         \t          \tDisplay Set Options\n"
              "\tn,no-detach\t          \tDo Not Daemonise\n"
              "\tp,     pid\t<pid-file>\tWhere to put a PID file\n"
              "\t       rbi\t<Init File>\tWhere the Init file for the bridging service is [/etc/init.d/Skerrylink]\n"
              "\t     wlCfg\t<   wlCfg>\tThe name of the wireless interface in the cfg file [@wifi-iface[0]]\n"
              "\t  T6Prefix\t<T6 Prefix>\tSSID Prefix for the radar's T6 SSID [Kelvara_T6_]\n"
              "\t PSUPrefix\t<PSU Prefix>\tSSID Prefix used by radars that don't know their TLA S/N [Kelvara_PSU_]\n"
              "\tFailsafeSSID\t<    SSID>\tFailsafe SSID [Tdcdvwl_Hjgsrvxp]\n"
              "\tFailsafeKey\t<     Key>\tFailsafe Key [Rjopxk_Wqqcpbqgg]\n"
              "\t  CheckCfg\t          \tCheck Cfg Settings and exit\n"
              "\n",
              testing::internal::GetCapturedStdout());
}

TEST(ManagerOptionsDeathTest, HandlersRejectNullRecord)
{
    for (const VexOptions::OptionDefinition_t& Row : OptionTable)
    {
        SCOPED_TRACE(Row.Description);
        // Each handler must stop on an assert whose message names a path under src/main and a line
        // number. EXPECT_DEATH runs the call in a child process, so the loop goes on after each
        // abort.
        EXPECT_DEATH(Row.Handler(nullptr, "value"), "src/main:[0-9]+: Assertion `pOptions' failed");
    }
}
