/*
 * Turns t6ctl's argument words into an Invocation_t, or into a help or error text. Parse first
 * sorts the words into options, collected under canonical names, and positionals, then matches the
 * first positionals against the command table, which also feeds every help text. Only after a
 * command is chosen are the option values converted and checked against what that command accepts;
 * the remaining positionals are then counted against the entry's bounds and parsed per command.
 * The first problem found ends parsing with an error text pointing to the matching help.
 */
#include "CommandLine.h"

#include "Formatting.h"
#include "StoreObjects.h"

#include <cstdlib>
#include <map>

namespace T6Ctl
{
namespace
{
// One row of the command table: the words that select it, the bounds on its arguments, the
// non-global options it accepts and its help paragraph.
struct CommandEntry_t
{
    std::vector<std::string> Words;
    std::string Arguments; // synopsis after the words
    // MinArgs and MaxArgs count the positionals after the command words.
    size_t MinArgs;
    size_t MaxArgs;
    // Canonical names only, since ApplyOptions compares them with the canonical names the parser
    // stored.
    std::vector<std::string> Options; // command options it takes
    std::string Help;
};

const char* const c_GlobalHelp =
    "Global options (anywhere on the line):\n"
    "  -i, --interface IFACE  interface to listen and send on (default: the one routing to 224.0.0.1)\n"
    "  -m, --module MODULE    the module: node id (0x...) or address; default: the only one that answers\n"
    "  -t, --timeout S        seconds to wait for an answer (default 3)\n"
    "      --json             one JSON object per line\n"
    "  -y, --yes              do not ask before changing identity, rebooting or erasing\n"
    "  -h, --help             this help, or a command's\n"
    "Exit status: 0 success, 1 failure reported by the module, 2 bad usage, 3 no answer in time.\n";

const std::vector<CommandEntry_t>& Commands()
{
    // Order matters: help lists entries in this order, and Parse takes the first entry of a group
    // that matches, stopping at a one-word entry.
    static const std::vector<CommandEntry_t> s_Commands = {
        {{"discover"},
         "[--time S]",
         0,
         0,
         {"--time"},
         "Lists the modules and the radars their bridges relay, from the announcements on 224.0.0.1:5800\n"
         "(default: listen 3 seconds). On a terminal the table updates while it listens.\n"},
        {{"status"},
         "[--follow [--time S]]",
         0,
         0,
         {"--follow", "--time"},
         "Shows the module's status: its sensor reading and the time since its bridge last heard a radar.\n"
         "--follow shows every status message until interrupted (or for --time seconds).\n"},
        {{"radar", "watch"},
         "[RADAR] [--time S]",
         0,
         1,
         {"--time"},
         "Joins the data group the bridge relays RADAR to (its node id or data address; default: the only\n"
         "radar relayed) and shows each second the datagrams and bytes received, the longest gap and the\n"
         "Wi-Fi signal strength the bridge filled in. Runs until interrupted, or for --time seconds.\n"},
        {{"serial", "get"}, "TYPE", 1, 1, {}, "Reads a serial number. TYPE: 1, 2 (or tla), 4 (or psu).\n"},
        {{"serial", "set"},
         "TYPE VALUE",
         2,
         2,
         {},
         "Stores a serial number of eight digits and reads it back. Setting the TLA serial renames the\n"
         "module's Wi-Fi network and restarts it. TYPE: 1, 2 (or tla), 4 (or psu).\n"},
        {{"mac", "get"}, "TYPE", 1, 1, {}, "Reads a stored MAC address. TYPE: 1 or 2.\n"},
        {{"mode", "get"}, "", 0, 0, {}, "Reads the operating mode: 0 default, 1 the \"Kelvara_\" network prefix.\n"},
        {{"mode", "set"},
         "N [--wait S]",
         1,
         1,
         {"--wait"},
         "Sets the operating mode (0 or 1); the module reboots to apply it. Waits up to --wait seconds\n"
         "(default 60) for it to come back and reads the mode back.\n"},
        {{"store", "read"},
         "OBJECT [INDEX]",
         1,
         2,
         {},
         "Reads one element of a data-store object, by name or id (see --help of store).\n"},
        {{"store", "write"},
         "OBJECT [INDEX] HEX",
         2,
         3,
         {},
         "Writes one element of a data-store object (HEX holds exactly its size) and reads it back.\n"},
        {{"lan", "get"}, "", 0, 0, {}, "Reads the stored LAN settings: a static address and mask, or dhcp.\n"},
        {{"lan", "set"},
         "ADDRESS/MASK|dhcp",
         1,
         1,
         {},
         "Stores the LAN settings (MASK as prefix length or dotted) and reads them back; the module\n"
         "reconfigures its wired network.\n"},
        {{"telnet", "start"}, "", 0, 0, {}, "Starts the module's telnet service.\n"},
        {{"telnet", "stop"}, "", 0, 0, {}, "Stops the module's telnet service.\n"},
        {{"reboot"}, "", 0, 0, {}, "Reboots the module.\n"},
        {{"reset", "factory"},
         "",
         0,
         0,
         {},
         "Restores the factory defaults and the fail-safe Wi-Fi network; checks the defaults read back.\n"},
        {{"reset", "pre-eol"},
         "",
         0,
         0,
         {},
         "Erases the TLA and PSU serial numbers and both MAC addresses (as before end-of-line test) and\n"
         "restores the defaults; checks the erased values read back.\n"},
        {{"update"},
         "PACKAGE [--component N]",
         1,
         1,
         {"--component"},
         "Checks PACKAGE, serves it over HTTP from this machine's address facing the module, orders the\n"
         "module to update from it and shows its progress. Refuses a package without a valid payload of\n"
         "component N (default 12) before anything is sent.\n"},
    };
    return s_Commands;
}

// The options that take a value, and the flags.
const std::map<std::string, std::string> c_ValueOptions = {
    {"-i", "--interface"}, {"--interface", "--interface"}, {"-m", "--module"},   {"--module", "--module"},
    {"-t", "--timeout"},   {"--timeout", "--timeout"},     {"--time", "--time"}, {"--component", "--component"},
    {"--wait", "--wait"},
};
// Both maps turn every accepted spelling into one canonical name; a new option needs an entry here
// and either a place in the bGlobal list of ApplyOptions or in a command's Options.
const std::map<std::string, std::string> c_Flags = {
    {"--json", "--json"},     {"-y", "--yes"},  {"--yes", "--yes"},
    {"--follow", "--follow"}, {"-h", "--help"}, {"--help", "--help"},
};

// Words separated by single blanks; an empty list gives an empty text.
std::string Join(const std::vector<std::string>& Words)
{
    std::string Text;
    for (const auto& Word : Words)
        Text += (Text.empty() ? "" : " ") + Word;
    return Text;
}

// The command's words and its arguments, as a usage line shows them.
std::string Synopsis(const CommandEntry_t& Entry)
{
    return Join(Entry.Words) + (Entry.Arguments.empty() ? "" : " " + Entry.Arguments);
}

std::string MainHelp()
{
    std::string Text = "Usage: t6ctl [OPTIONS] COMMAND [ARGS]\n"
                       "Finds, inspects, configures and updates Kelvara Wi-Fi modules on this network.\n\n"
                       "Commands:\n";
    for (const auto& Entry : Commands())
        Text += "  " + Synopsis(Entry) + "\n";
    // The global options and the pointer to each command's own help follow the list of synopses.
    return Text + "\n" + c_GlobalHelp + "Run \"t6ctl COMMAND --help\" for a command's help.\n";
}

std::string StoreObjectList()
{
    std::string Text = "Objects (id, element size, name):\n";
    for (const auto& Object : StoreObjects())
    {
        // Example: an object of element size 1 reads "  <id>  1 byte   <name>"; " byte " keeps the
        // column as wide as " bytes".
        Text += "  " + NodeIdText(Object.ObjectId) + "  " + std::to_string(Object.ElementSize) +
                (Object.ElementSize == 1 ? " byte " : " bytes") + (Object.Name.empty() ? "" : "  " + Object.Name) +
                "\n";
    }
    return Text;
}

// All synopses of the group first, then each entry's help in table order; the store group adds the
// object list.
std::string GroupHelp(const std::string& Group)
{
    std::string Text = "Usage:\n";
    std::string Details;
    for (const auto& Entry : Commands())
    {
        if (Entry.Words[0] != Group)
            continue;
        Text += "  t6ctl " + Synopsis(Entry) + "\n";
        Details += "\n" + Join(Entry.Words) + ": " + Entry.Help;
    }
    Text += Details;
    if (Group == "store")
        Text += "\n" + StoreObjectList();
    return Text + "\n" + c_GlobalHelp;
}

std::string CommandHelp(const CommandEntry_t& Entry)
{
    std::string Text = "Usage: t6ctl " + Synopsis(Entry) + "\n" + Entry.Help;
    // Both store commands take an object, so their help lists the objects.
    if (Entry.Words[0] == "store")
        Text += StoreObjectList();
    return Text + "\n" + c_GlobalHelp;
}

bool ParseSeconds(const std::string& Text, uint32_t& Milliseconds)
{
    // Only digits and dots pass, so signs, exponents, hexadecimal and blanks that strtod would
    // accept are refused before it runs.
    if (Text.empty() || Text.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    char* pEnd = nullptr;
    const double Seconds = std::strtod(Text.c_str(), &pEnd);
    // pEnd catches a second dot such as "1.2.3", where strtod stops at ".3"; one day is the
    // longest accepted value.
    if (pEnd == nullptr || *pEnd != '\0' || !(Seconds > 0) || Seconds > 86400)
        return false;
    // Rounded to the nearest millisecond: "2.5" gives 2500, while "0.0004" gives 0 and is refused.
    Milliseconds = static_cast<uint32_t>(Seconds * 1000 + 0.5);
    return Milliseconds > 0;
}

// tla maps to 2 and psu to 4; a plain 1, 2 or 4 becomes that number from its one digit.
bool ParseSerialType(const std::string& Text, uint32_t& Type)
{
    if (Text == "tla")
        Type = 2;
    else if (Text == "psu")
        Type = 4;
    else if (Text == "1" || Text == "2" || Text == "4")
        Type = static_cast<uint32_t>(Text[0] - '0');
    else
        return false;
    return true;
}

// Holds the state of one Parse: the options seen, whether help was asked and the invocation being
// built. m_Arguments refers to the caller's vector, which must outlive the parser.
class CParser
{
public:
    explicit CParser(const std::vector<std::string>& Arguments) : m_Arguments(Arguments) {}

    ParseResult_t Parse();

private:
    ParseResult_t Error(const std::string& Text)
    {
        ParseResult_t Result;
        Result.Outcome = ParseResult_t::e_Error;
        Result.Text = Text;
        return Result;
    }
    ParseResult_t Help(const std::string& Text)
    {
        ParseResult_t Result;
        Result.Outcome = ParseResult_t::e_Help;
        Result.Text = Text;
        return Result;
    }
    // The selected command's words, which are empty until Parse has chosen an entry.
    std::string CommandName() const { return Join(m_Invocation.Command); }
    // Converts the option values; an empty result means all were fine.
    std::string ApplyOptions(const CommandEntry_t& Entry);
    std::string ApplyArguments(const CommandEntry_t& Entry, const std::vector<std::string>& Args);
    // Appended to errors so that they point to this command's own help.
    std::string UsageHint() const { return "; see t6ctl " + CommandName() + " --help"; }

    const std::vector<std::string>& m_Arguments;
    // Kept in command-line order; a repeated option appears twice, and the later one wins when
    // applied.
    std::vector<std::pair<std::string, std::string>> m_Options; // canonical name, value
    bool m_bHelp = false;
    Invocation_t m_Invocation;
};

ParseResult_t CParser::Parse()
{
    std::vector<std::string> Positionals;
    bool bOptionsEnded = false;
    for (size_t i = 0; i < m_Arguments.size(); ++i)
    {
        const std::string& Argument = m_Arguments[i];
        // A lone "-" and every word after "--" are positionals, like any word not starting with
        // '-'; "-5" is therefore taken as an option and rejected as unknown.
        if (bOptionsEnded || Argument.size() < 2 || Argument[0] != '-')
        {
            Positionals.push_back(Argument);
            continue;
        }
        if (Argument == "--")
        {
            bOptionsEnded = true;
            continue;
        }
        std::string Name = Argument;
        std::string Value;
        bool bInlineValue = false;
        const size_t Equals = Argument.find('=');
        // Only long options take an inline value: "--time=5" splits into "--time" and "5", while
        // "-t=5" is looked up whole and is unknown.
        if (Argument.compare(0, 2, "--") == 0 && Equals != std::string::npos)
        {
            Name = Argument.substr(0, Equals);
            Value = Argument.substr(Equals + 1);
            bInlineValue = true;
        }
        const auto Flag = c_Flags.find(Name);
        // A flag written with =value falls through to the value-option lookup and is not found
        // there, so "--json=1" is an unknown option.
        if (Flag != c_Flags.end() && !bInlineValue)
        {
            // Help is kept apart from m_Options, so it never meets the per-command option check.
            if (Flag->second == "--help")
                m_bHelp = true;
            else
                m_Options.emplace_back(Flag->second, "");
            continue;
        }
        const auto ValueOption = c_ValueOptions.find(Name);
        if (ValueOption == c_ValueOptions.end())
            return Error("unknown option " + Argument + "; see t6ctl --help");
        if (!bInlineValue)
        {
            if (i + 1 >= m_Arguments.size())
                return Error("option " + Name + " needs a value; see t6ctl --help");
            // The next word is taken as the value even when it starts with '-', and the loop skips
            // it.
            Value = m_Arguments[++i];
        }
        m_Options.emplace_back(ValueOption->second, Value);
    }

    // Options were collected before any command was known, so --help works anywhere on the line;
    // with no command it gives the main help.
    if (Positionals.empty())
        return m_bHelp ? Help(MainHelp()) : Error("no command given; see t6ctl --help");

    const std::string& Group = Positionals[0];
    const CommandEntry_t* pEntry = nullptr;
    bool bGroupKnown = false;
    std::vector<std::string> SubWords;
    // Walks the group's entries in table order and gathers their second words for the error texts;
    // matching stops at the first entry that fits.
    for (const auto& Entry : Commands())
    {
        if (Entry.Words[0] != Group)
            continue;
        bGroupKnown = true;
        if (Entry.Words.size() == 1)
        {
            pEntry = &Entry;
            break;
        }
        SubWords.push_back(Entry.Words[1]);
        if (Positionals.size() > 1 && Positionals[1] == Entry.Words[1])
        {
            pEntry = &Entry;
            break;
        }
    }
    if (!bGroupKnown)
        return Error("unknown command \"" + Group + "\"; see t6ctl --help");
    if (pEntry == nullptr)
    {
        // A group named without a valid subcommand gives the group's help, which covers all its
        // subcommands.
        if (m_bHelp)
            return Help(GroupHelp(Group));
        std::string Choices;
        // Example: get and set give "get or set"; get, set and x give "get, set or x".
        for (size_t i = 0; i < SubWords.size(); ++i)
            Choices += (i == 0 ? "" : (i + 1 == SubWords.size() ? " or " : ", ")) + SubWords[i];
        if (Positionals.size() < 2)
            return Error(Group + " needs a subcommand: " + Choices + "; see t6ctl " + Group + " --help");
        return Error("unknown subcommand \"" + Positionals[1] + "\" of " + Group + ": use " + Choices + "; see t6ctl " +
                     Group + " --help");
    }
    // Help is answered before the checks that follow, so a command's help shows even when its
    // option values or argument count would be rejected.
    if (m_bHelp)
        return Help(CommandHelp(*pEntry));

    // Set before ApplyOptions, whose messages and status check read the command's words.
    m_Invocation.Command = pEntry->Words;
    std::string Problem = ApplyOptions(*pEntry);
    if (!Problem.empty())
        return Error(Problem);
    // The command words are skipped: for "serial set 2 12345678" Args is {"2", "12345678"}.
    const std::vector<std::string> Args(Positionals.begin() + static_cast<long>(pEntry->Words.size()),
                                        Positionals.end());
    // Counting first lets ApplyArguments read Args[0] in the branches of commands that need at
    // least one argument.
    if (Args.size() < pEntry->MinArgs || Args.size() > pEntry->MaxArgs)
    {
        const std::string Expected = pEntry->Arguments.empty() ? "no arguments" : "usage: " + pEntry->Arguments;
        return Error(CommandName() +
                     (Args.size() < pEntry->MinArgs ? ": missing argument (" : ": too many arguments (") + Expected +
                     ")" + UsageHint());
    }
    Problem = ApplyArguments(*pEntry, Args);
    if (!Problem.empty())
        return Error(Problem);

    ParseResult_t Result;
    Result.Outcome = ParseResult_t::e_Run;
    Result.Invocation = m_Invocation;
    return Result;
}

std::string CParser::ApplyOptions(const CommandEntry_t& Entry)
{
    Invocation_t& Inv = m_Invocation;
    for (const auto& Option : m_Options)
    {
        const std::string& Name = Option.first;
        const std::string& Value = Option.second;
        // These five apply to every command; any other option must appear in the entry's own
        // Options.
        const bool bGlobal =
            Name == "--interface" || Name == "--module" || Name == "--timeout" || Name == "--json" || Name == "--yes";
        bool bAllowed = bGlobal;
        for (const auto& Own : Entry.Options)
            bAllowed = bAllowed || Own == Name;
        if (!bAllowed)
            return Name + " is not an option of " + CommandName() + UsageHint();

        if (Name == "--interface")
        {
            // 15 characters is the longest Linux interface name, and a slash cannot appear in one.
            if (Value.empty() || Value.size() > 15 || Value.find('/') != std::string::npos)
                return "not an interface name: \"" + Value + "\"" + UsageHint();
            Inv.Interface = Value;
        }
        else if (Name == "--module")
        {
            Inv.ModuleText = Value;
            // A dotted address is tried first, so a text that parses as both is taken as an
            // address.
            if (ParseDottedAddress(Value, Inv.ModuleAddress))
                Inv.bModuleIsNodeId = false;
            else if (ParseNumber(Value, Inv.ModuleNodeId))
                Inv.bModuleIsNodeId = true;
            else
                return "not a node id or address: \"" + Value + "\" (give 0x... or a dotted address)" + UsageHint();
        }
        else if (Name == "--timeout" || Name == "--time" || Name == "--wait")
        {
            // One parser serves three options, and the name picks which millisecond field receives
            // the value.
            uint32_t Milliseconds = 0;
            if (!ParseSeconds(Value, Milliseconds))
                return Name + " needs a number of seconds above 0, not \"" + Value + "\"" + UsageHint();
            (Name == "--timeout" ? Inv.TimeoutMs : Name == "--time" ? Inv.DurationMs : Inv.WaitMs) = Milliseconds;
        }
        else if (Name == "--component")
        {
            if (!ParseNumber(Value, Inv.Component))
                return "not a component id: \"" + Value + "\"" + UsageHint();
        }
        else if (Name == "--json")
            Inv.bJson = true;
        else if (Name == "--yes")
            Inv.bYes = true;
        else if (Name == "--follow")
            Inv.bFollow = true;
    }
    // Checked after the loop because --time may come before or after --follow; status accepts
    // --time only together with --follow.
    if (Inv.DurationMs != 0 && Inv.Command[0] == "status" && !Inv.bFollow)
        return "--time goes with --follow" + UsageHint();
    return "";
}

// Commands without arguments match no branch and leave m_Invocation as the options made it.
std::string CParser::ApplyArguments(const CommandEntry_t& Entry, const std::vector<std::string>& Args)
{
    Invocation_t& Inv = m_Invocation;
    const std::string Name = CommandName();
    if (Entry.Words[0] == "serial")
    {
        // Shared by get and set; only set brings a second argument.
        if (!ParseSerialType(Args[0], Inv.Type))
            return "not a serial number type: \"" + Args[0] + "\" (use 1, 2, tla, 4 or psu)" + UsageHint();
        if (Args.size() > 1)
        {
            const std::string& Value = Args[1];
            if (Value.size() != 8 || Value.find_first_not_of("0123456789") != std::string::npos)
                return "a serial number is eight digits, not \"" + Value + "\"" + UsageHint();
            // Kept as characters, not as a number, so "00001234" keeps its leading zeros.
            Inv.Bytes.assign(Value.begin(), Value.end());
        }
    }
    else if (Name == "mac get")
    {
        if (Args[0] != "1" && Args[0] != "2")
            return "not a MAC address type: \"" + Args[0] + "\" (use 1 or 2)" + UsageHint();
        // Already checked to be "1" or "2", so the one digit gives the type.
        Inv.Type = static_cast<uint32_t>(Args[0][0] - '0');
    }
    else if (Name == "mode set")
    {
        if (Args[0] != "0" && Args[0] != "1")
            return "not a mode: \"" + Args[0] + "\" (use 0 or 1)" + UsageHint();
        Inv.Type = static_cast<uint32_t>(Args[0][0] - '0');
    }
    else if (Entry.Words[0] == "store")
    {
        StoreObject_t Object;
        // The object found for Args[0] supplies the element count and size that bound the index
        // and the data checked below.
        if (!FindStoreObject(Args[0], Object))
            return "no data-store object \"" + Args[0] + "\"" + UsageHint() + " for the list";
        Inv.ObjectId = Object.ObjectId;
        Inv.ElementSize = Object.ElementSize;
        const bool bWrite = Entry.Words[1] == "write";
        // The index is optional, so its presence is read from the count: read takes 1 or 2
        // arguments, write 2 or 3 with HEX last.
        const bool bHasIndex = Args.size() == (bWrite ? 3u : 2u);
        // The index must be below the element count: an object of 4 elements accepts 0 to 3.
        if (bHasIndex && (!ParseNumber(Args[1], Inv.Index) || Inv.Index >= Object.Elements))
        {
            return "object " + NodeIdText(Object.ObjectId) + " has no element \"" + Args[1] + "\" (it has " +
                   std::to_string(Object.Elements) + ")" + UsageHint();
        }
        if (bWrite)
        {
            const std::string& Hex = Args.back();
            if (!ParseHexBytes(Hex, Inv.Bytes))
                return "not hexadecimal bytes: \"" + Hex + "\"" + UsageHint();
            // HEX must hold exactly one element, no more and no fewer bytes.
            if (Inv.Bytes.size() != Object.ElementSize)
            {
                return "object " + NodeIdText(Object.ObjectId) + " holds " + std::to_string(Object.ElementSize) +
                       " bytes, not " + std::to_string(Inv.Bytes.size()) + UsageHint();
            }
        }
    }
    else if (Name == "lan set")
    {
        if (Args[0] == "dhcp")
            Inv.bDhcp = true;
        else if (!ParseAddressAndMask(Args[0], Inv.Address, Inv.Netmask))
            return "not ADDRESS/MASK or dhcp: \"" + Args[0] + "\" (e.g. 192.0.2.10/24)" + UsageHint();
        else if (Inv.Address == 0 || Inv.Address == 0xFFFFFFFF)
            return "the module reads address " + Args[0].substr(0, Args[0].find('/')) +
                   " as dhcp; give another or say dhcp" + UsageHint();
    }
    else if (Name == "update")
    {
        Inv.Package = Args[0];
    }
    else if (Name == "radar watch")
    {
        // With no argument Radar stays empty; a given one must parse as a number or a dotted
        // address, but only its text is kept.
        Inv.Radar = Args.empty() ? "" : Args[0];
        uint32_t Ignored = 0;
        if (!Inv.Radar.empty() && !ParseNumber(Inv.Radar, Ignored) && !ParseDottedAddress(Inv.Radar, Ignored))
            return "not a radar node id or data address: \"" + Inv.Radar + "\"" + UsageHint();
    }
    return "";
}
} // namespace

// A new parser for each call, so no option or help state carries over between calls.
ParseResult_t ParseCommandLine(const std::vector<std::string>& Arguments)
{
    return CParser(Arguments).Parse();
}
} // namespace T6Ctl
