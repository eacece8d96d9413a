/*
 * Tests the bridge option table by running VexOptions::ProcessOptions over argument lists with the
 * program name put first, then checking the record it fills. The value-option table pairs each
 * word with a member pointer to its string field and that field's default, so one loop checks
 * defaults and replacement for every spelling. Other tests cover flags, wrapping of the notify
 * port number, unknown words, null values, the exact usage and settings text, and the assertion
 * every handler makes on a null record.
 */
#include "BridgeOptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using BridgeOptions::c_OptionCount;
using BridgeOptions::OptionTable;

namespace
{

// ProcessOptions expects the program name as argv[0]. A parse that reports failure records a test
// failure rather than stopping the test, and the record is still returned.
BridgeOptions_t Parse(std::vector<const char*> Args)
{
    Args.insert(Args.begin(), "KBridge");
    BridgeOptions_t Options;
    EXPECT_TRUE(
        VexOptions::ProcessOptions(static_cast<int>(Args.size()), Args.data(), OptionTable, c_OptionCount, &Options));
    return Options;
}

// One value-taking option: the word that names it, a member pointer to the string field it fills,
// and the value that field holds when the option is absent.
struct ValueOption_t
{
    const char* Word;
    std::string BridgeOptions_t::*Field;
    const char* Default;
};

// Long and short spellings are separate rows, so both are checked against the same field and
// default.
const ValueOption_t c_ValueOptions[] = {
    {"--wlessif", &BridgeOptions_t::WlanIf, "wlan0"},
    {"--ethif", &BridgeOptions_t::EthIf, "eth1"},
    {"--pid", &BridgeOptions_t::PIDFile, ""},
    {"--StationFile", &BridgeOptions_t::StationFile, ""},
    {"-w", &BridgeOptions_t::WlanIf, "wlan0"},
    {"-e", &BridgeOptions_t::EthIf, "eth1"},
    {"-p", &BridgeOptions_t::PIDFile, ""},
    {"-s", &BridgeOptions_t::StationFile, ""},
};

} // namespace

TEST(BridgeOptionsTest, NoArgumentsGiveTableDefaults)
{
    const BridgeOptions_t Options = Parse({});
    // ProgramName is taken from argv[0], here the word Parse inserts.
    EXPECT_EQ("KBridge", Options.ProgramName);
    EXPECT_FALSE(Options.Help);
    EXPECT_EQ(0, Options.Verbose);
    EXPECT_FALSE(Options.DispOpts);
    EXPECT_TRUE(Options.Detach);
    EXPECT_EQ(0, Options.PID);
    EXPECT_EQ(0, Options.NotifyPort);
    for (const ValueOption_t& Option : c_ValueOptions)
    {
        SCOPED_TRACE(Option.Word);
        // The field is read through the member pointer; for the "-e" row this compares
        // Options.EthIf with "eth1".
        EXPECT_EQ(Option.Default, Options.*Option.Field);
    }
}

TEST(BridgeOptionsTest, ValueReplacesDefaultAndLastWordKeepsIt)
{
    for (const ValueOption_t& Option : c_ValueOptions)
    {
        SCOPED_TRACE(Option.Word);
        EXPECT_EQ("given", Parse({Option.Word, "given"}).*Option.Field);
        // With the option word last there is no value after it, so the field keeps its default.
        EXPECT_EQ(Option.Default, Parse({"-v", Option.Word}).*Option.Field);
    }
}

TEST(BridgeOptionsTest, FlagsSetTheirFields)
{
    EXPECT_TRUE(Parse({"-h"}).Help);
    EXPECT_TRUE(Parse({"--help"}).Help);
    EXPECT_TRUE(Parse({"-d"}).DispOpts);
    EXPECT_FALSE(Parse({"-n"}).Detach);
    EXPECT_FALSE(Parse({"--no-detach"}).Detach);
    // Each -v adds one to Verbose.
    EXPECT_EQ(2, Parse({"-v", "-v"}).Verbose);
    // -n takes no value, so the -v after it is still counted.
    EXPECT_EQ(1, Parse({"-n", "-v"}).Verbose);
}

TEST(BridgeOptionsTest, NotifyPortKeepsLowSixteenBitsOfTheNumber)
{
    const struct
    {
        const char* Text;
        uint16_t Port;
    } c_Cases[] = {
        {"5190", 5190},
        {"70000", 4464},
        {"65535", 65535},
        {"65536", 0},
        {"abc", 0},
        {"", 0},
        {"12ab", 12},
        {"-1", 65535},
        {" 80", 80},
        // Beyond int: still the low 16 bits of what was written, not undefined.
        {"4294967297", 1},
    };
    for (const auto& Case : c_Cases)
    {
        SCOPED_TRACE(Case.Text);
        // The expected port is the number modulo 65536: 70000 - 65536 = 4464, -1 wraps to 65535,
        // and 4294967297 = 65536 * 65536 + 1 leaves 1. Reading stops at the first non-digit, so
        // "12ab" gives 12 and "abc" or "" give 0. A leading space is skipped.
        EXPECT_EQ(Case.Port, Parse({"--KelvaraNotifyPort", Case.Text}).NotifyPort);
    }
}

TEST(BridgeOptionsTest, UnknownWordsAreIgnored)
{
    // Stray words and words matching no row are passed over without ending the parse, so the later
    // -e still applies.
    const BridgeOptions_t Options = Parse({"extra", "--nonsense", "-e", "eth7"});
    EXPECT_EQ("eth7", Options.EthIf);
    EXPECT_EQ("wlan0", Options.WlanIf);
}

TEST(BridgeOptionsTest, StoringHandlersIgnoreNullValue)
{
    // Real values are stored first, so a handler called with a null value can be seen to leave
    // them unchanged.
    BridgeOptions_t Options = Parse({"-w", "wl9", "-e", "en9", "-p", "/run/kb.pid"});
    BridgeOptions::wlanif(&Options, nullptr);
    BridgeOptions::ethif(&Options, nullptr);
    BridgeOptions::PIDFile(&Options, nullptr);
    EXPECT_EQ("wl9", Options.WlanIf);
    EXPECT_EQ("en9", Options.EthIf);
    EXPECT_EQ("/run/kb.pid", Options.PIDFile);
}

TEST(BridgeOptionsTest, UsageTextIsExact)
{
    testing::internal::CaptureStdout();
    VexOptions::PrintUsage(OptionTable, c_OptionCount, "KBridge");
    // Long names are right-aligned in an eight-character column after the "x," short name. Longer
    // names such as no-detach and StationFile run past that column rather than being cut. A row
    // with no short name prints its long name alone, and a row with no long name pads the column.
    EXPECT_EQ("KBridge Usage:\n"
              "\th,    help\t          \tDisplay This Text\n"
              "\tw, wlessif\t<Interface>\tThe Wireless Interface to use [wlan0]\n"
              "\te,   ethif\t<Interface>\tThe Wired Interface to use [eth1]\n"
              "\tv         \t          \tVerbose\n"
              "\td         \t          \tDisplay Set Options\n"
              "\tn,no-detach\t          \tDo Not Daemonise\n"
              "\tp,     pid\t<pid-file>\tWhere to put a PID file\n"
              "\tKelvaraNotifyPort\t<    Port>\tWhere to send news of a kelvara's existence\n"
              "\ts,StationFile\t<    file>\tFile should contain format compatible with iw station dump output\n"
              "\n",
              testing::internal::GetCapturedStdout());
}

TEST(BridgeOptionsTest, SettingsBlockListsSixLabelledValues)
{
    // The station file is set, but the settings block does not print it, so only six lines appear.
    BridgeOptions_t Options =
        Parse({"-n", "-v", "-v", "-p", "/run/kb.pid", "--KelvaraNotifyPort", "5190", "-s", "/tmp/stations"});
    std::ostringstream Out;
    BridgeOptions::PrintSettings(Out, Options);
    EXPECT_EQ("wless IF: wlan0\n"
              "wired IF: eth1\n"
              " verbose: 2\n"
              "  Daemon? No\n"
              "PID file: /run/kb.pid\n"
              "  KNPort: 5190\n",
              Out.str());

    // Detach is flipped and the stream cleared to check the other wording of the daemon line.
    Options.Detach = true;
    Out.str("");
    BridgeOptions::PrintSettings(Out, Options);
    EXPECT_NE(std::string::npos, Out.str().find("  Daemon? Yes\n"));
}

TEST(BridgeOptionsDeathTest, HandlersRejectNullRecord)
{
    // Every row's handler must assert on a null record whatever value it is given. The message
    // carries the "src/main" tag the handlers pass to the assertion.
    for (const VexOptions::OptionDefinition_t& Row : OptionTable)
    {
        SCOPED_TRACE(Row.Description);
        EXPECT_DEATH(Row.Handler(nullptr, "value"), "src/main:[0-9]+: Assertion `pOptions' failed");
    }
}
