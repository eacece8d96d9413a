/*
 * Tests ParseCommandLine for t6ctl, which turns an argument list into a ParseResult_t with one of
 * three outcomes: e_Error with a one-line message, e_Help with usage text, or e_Run with an
 * Invocation_t of converted values. The error table pins message fragments for bad commands,
 * options, times, types, digits, object sizes and addresses. The run tests pin conversions of
 * addresses, masks, seconds, hex bytes and object names, and the defaults. The help rows check
 * that each level names what it offers.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

using namespace T6Ctl;

namespace
{
// The argument list of one error row and a fragment its message must contain.
struct ErrorRow_t
{
    std::vector<std::string> Arguments;
    std::string Expected; // part of the one-line error
};

TEST(CommandLineTest, BadUsageGivesOneLineThatSaysWhatToDo)
{
    const std::vector<ErrorRow_t> Rows = {
        {{}, "no command given; see t6ctl --help"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"--bogus", "discover"}, "unknown option --bogus"},
        {{"discover", "-i"}, "option -i needs a value"},
        {{"discover", "extra"}, "discover: too many arguments"},
        {{"discover", "--time", "0"}, "--time needs a number of seconds above 0"},
        {{"discover", "--time", "-1"}, "--time needs a number of seconds above 0"},
        {{"discover", "--time", "1e3"}, "--time needs a number of seconds"},
        {{"discover", "--follow"}, "--follow is not an option of discover"},
        {{"discover", "-i", "a/b"}, "not an interface name"},
        {{"discover", "-i", "an-interface-name-too-long"}, "not an interface name"},
        {{"status", "--time", "5"}, "--time goes with --follow"},
        {{"serial"}, "serial needs a subcommand: get or set"},
        {{"serial", "put", "2"}, "unknown subcommand \"put\" of serial: use get or set"},
        {{"serial", "get"}, "serial get: missing argument (usage: TYPE)"},
        {{"serial", "get", "3"}, "not a serial number type: \"3\""},
        {{"serial", "get", "0"}, "not a serial number type"},
        {{"serial", "set", "2"}, "missing argument"},
        {{"serial", "set", "2", "1234567"}, "a serial number is eight digits"},
        {{"serial", "set", "2", "123456789"}, "eight digits"},
        {{"serial", "set", "tla", "1234567a"}, "eight digits"},
        {{"serial", "set", "2", "12345678", "9"}, "too many arguments"},
        {{"mac", "get", "3"}, "not a MAC address type"},
        {{"mac", "get", "0"}, "not a MAC address type"},
        {{"mode", "set", "2"}, "not a mode: \"2\" (use 0 or 1)"},
        {{"mode", "set", "1", "--wait", "x"}, "--wait needs a number of seconds"},
        {{"mode", "get", "--wait", "5"}, "--wait is not an option of mode get"},
        {{"store", "read", "lan"}, "no data-store object \"lan\""},
        {{"store", "read", "0x28000099"}, "no data-store object"},
        {{"store", "read", "TLASerial", "1"}, "has no element \"1\" (it has 1)"},
        {{"store", "read", "TLASerial", "x"}, "has no element \"x\""},
        {{"store", "write", "TLASerial", "3031"}, "object 0x28000009 holds 8 bytes, not 2"},
        {{"store", "write", "0x28000064", "0102030405"}, "holds 4 bytes, not 5"},
        {{"store", "write", "0x28000064", "010203"}, "holds 4 bytes, not 3"},
        {{"store", "write", "0x28000064", "0102030g"}, "not hexadecimal bytes"},
        {{"store", "write", "0x28000064", "0:10203:04"}, "not hexadecimal bytes"},
        {{"store", "write", "0x28000064"}, "missing argument"},
        {{"lan", "set", "192.0.2.10"}, "not ADDRESS/MASK or dhcp"},
        {{"lan", "set", "192.0.2.10/33"}, "not ADDRESS/MASK or dhcp"},
        {{"lan", "set", "192.0.2.10/255.0.255.0"}, "not ADDRESS/MASK or dhcp"},
        {{"lan", "set", "192.0.2.256/24"}, "not ADDRESS/MASK or dhcp"},
        {{"lan", "set", "0.0.0.0/24"}, "reads address 0.0.0.0 as dhcp"},
        {{"lan", "set", "255.255.255.255/32"}, "as dhcp"},
        {{"lan", "set", "DHCP"}, "not ADDRESS/MASK or dhcp"},
        {{"telnet"}, "telnet needs a subcommand: start or stop"},
        {{"reset"}, "reset needs a subcommand: factory or pre-eol"},
        {{"reset", "all"}, "unknown subcommand \"all\" of reset"},
        {{"reboot", "now"}, "reboot: too many arguments"},
        {{"update"}, "update: missing argument"},
        {{"update", "a.vpkg", "--component", "twelve"}, "not a component id"},
        {{"radar"}, "radar needs a subcommand: watch"},
        {{"radar", "watch", "radar1"}, "not a radar node id or data address"},
        {{"-m", "module1", "status"}, "not a node id or address: \"module1\""},
        {{"-m", "0x1ffffffff", "status"}, "not a node id or address"},
        {{"-t", "abc", "status"}, "--timeout needs a number of seconds"},
        {{"--json=yes", "status"}, "unknown option --json=yes"},
    };
    for (const auto& Row : Rows)
    {
        std::string Line;
        for (const auto& Argument : Row.Arguments)
            Line += Argument + " ";
        SCOPED_TRACE(Line);
        // Each message must contain its fragment and hold no newline anywhere.
        const ParseResult_t Result = ParseCommandLine(Row.Arguments);
        EXPECT_EQ(ParseResult_t::e_Error, Result.Outcome);
        EXPECT_NE(std::string::npos, Result.Text.find(Row.Expected)) << Result.Text;
        EXPECT_EQ(std::string::npos, Result.Text.find('\n'));
    }
}

TEST(CommandLineTest, ValuesAreConvertedForTheModule)
{
    // Fails the test without stopping it when the outcome is not e_Run, and returns the invocation
    // either way.
    auto Parse = [](const std::vector<std::string>& Arguments)
    {
        const ParseResult_t Result = ParseCommandLine(Arguments);
        EXPECT_EQ(ParseResult_t::e_Run, Result.Outcome) << Result.Text;
        return Result.Invocation;
    };

    Invocation_t Inv = Parse({"serial", "set", "psu", "04912345", "--yes", "-m", "192.0.2.1"});
    EXPECT_EQ((std::vector<std::string>{"serial", "set"}), Inv.Command);
    EXPECT_EQ(4u, Inv.Type);
    EXPECT_EQ(std::vector<uint8_t>({'0', '4', '9', '1', '2', '3', '4', '5'}), Inv.Bytes);
    EXPECT_TRUE(Inv.bYes);
    EXPECT_FALSE(Inv.bModuleIsNodeId);
    EXPECT_EQ(0xC0000201u, Inv.ModuleAddress);

    // Options anywhere, "--" ends them, "--opt=value" works too.
    Inv = Parse(
        {"--json", "-m", "0xCBC4D239", "store", "write", "--timeout=2.5", "macType2", "0", "--", "00-c0-ff-ee-00-02"});
    EXPECT_TRUE(Inv.bJson);
    EXPECT_TRUE(Inv.bModuleIsNodeId);
    EXPECT_EQ(0xCBC4D239u, Inv.ModuleNodeId);
    EXPECT_EQ(2500u, Inv.TimeoutMs);
    EXPECT_EQ(0x2800000Eu, Inv.ObjectId);
    EXPECT_EQ(6u, Inv.ElementSize);
    EXPECT_EQ(std::vector<uint8_t>({0x00, 0xC0, 0xFF, 0xEE, 0x00, 0x02}), Inv.Bytes);

    Inv = Parse({"lan", "set", "192.0.2.10/25"});
    EXPECT_FALSE(Inv.bDhcp);
    EXPECT_EQ(0xC000020Au, Inv.Address);
    // The prefix /25 gives 25 leading one bits, 0xFFFFFF80, while a dotted mask is taken as
    // written.
    EXPECT_EQ(0xFFFFFF80u, Inv.Netmask);
    EXPECT_TRUE(Parse({"lan", "set", "dhcp"}).bDhcp);
    EXPECT_EQ(0xFFFFFF00u, Parse({"lan", "set", "192.0.2.10/255.255.255.0"}).Netmask);

    Inv = Parse({"update", "pkg.vpkg", "--component", "0x7", "-i", "eth0"});
    EXPECT_EQ("pkg.vpkg", Inv.Package);
    EXPECT_EQ(7u, Inv.Component);
    EXPECT_EQ("eth0", Inv.Interface);
    // --component accepts hex (0x7 gives 7); without it the component is 12.
    EXPECT_EQ(12u, Parse({"update", "pkg.vpkg"}).Component);

    Inv = Parse({"status", "--follow", "--time", "0.5"});
    EXPECT_TRUE(Inv.bFollow);
    // --time 0.5 with --follow gives 500 ms.
    EXPECT_EQ(500u, Inv.DurationMs);
    EXPECT_EQ("232.1.2.1", Parse({"radar", "watch", "232.1.2.1"}).Radar);
    // Without -t, mode get waits 3000 ms; mode set 1 stores its mode in Type.
    EXPECT_EQ(3000u, Parse({"mode", "get"}).TimeoutMs);
    EXPECT_EQ(1u, Parse({"mode", "set", "1"}).Type);
    // A decimal object id works too: 536870913 is 0x20000001.
    EXPECT_EQ(0x20000001u, Parse({"store", "read", "536870913"}).ObjectId);
}

TEST(CommandLineTest, HelpOnEveryLevelNamesWhatIsThere)
{
    // Each row lists fragments the help must contain; an empty list marks a row that must be an
    // error instead.
    const struct
    {
        std::vector<std::string> Arguments;
        std::vector<std::string> Expected;
    } Rows[] = {
        {{"--help"}, {"Usage: t6ctl [OPTIONS] COMMAND", "radar watch [RADAR]", "update PACKAGE", "Exit status"}},
        {{"-h"}, {"Usage: t6ctl [OPTIONS] COMMAND"}},
        {{"serial", "--help"}, {"t6ctl serial get TYPE", "t6ctl serial set TYPE VALUE"}},
        {{"serial", "set", "-h"}, {"Usage: t6ctl serial set TYPE VALUE", "eight digits"}},
        {{"store", "-h"}, {"0x28000009  8 bytes  TLASerial", "0x10000003  144 bytes"}},
        {{"store", "write", "x", "--help"}, {"Usage: t6ctl store write", "LanSettings"}},
        {{"discover", "--bogus-free", "--help"}, {}},
        {{"update", "--help"}, {"component N (default 12)"}},
    };
    for (const auto& Row : Rows)
    {
        // The first two arguments are enough to tell the rows apart in a failure trace.
        SCOPED_TRACE(Row.Arguments[0] + " " + (Row.Arguments.size() > 1 ? Row.Arguments[1] : ""));
        const ParseResult_t Result = ParseCommandLine(Row.Arguments);
        if (Row.Expected.empty())
        {
            // An unknown option is an error even next to --help.
            EXPECT_EQ(ParseResult_t::e_Error, Result.Outcome);
            continue;
        }
        EXPECT_EQ(ParseResult_t::e_Help, Result.Outcome) << Result.Text;
        for (const auto& Text : Row.Expected)
            EXPECT_NE(std::string::npos, Result.Text.find(Text)) << Text << "\n" << Result.Text;
    }
}
} // namespace
