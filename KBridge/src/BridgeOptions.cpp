#include "BridgeOptions.h"

#include "VexAssert.h"

#include <cstdlib>

namespace BridgeOptions
{

namespace
{
const char* const c_Source = "src/main";

BridgeOptions_t& Record(VexOptions::BaseOpts_t* pOptions)
{
    return *static_cast<BridgeOptions_t*>(pOptions);
}

void Store(std::string& Field, const char* value)
{
    if (value != nullptr)
    {
        Field = value;
    }
}
} // namespace

void Help(VexOptions::BaseOpts_t* pOptions, const char*)
{
    VEX_ASSERT(pOptions, c_Source);
    Record(pOptions).Help = true;
}

void wlanif(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    VEX_ASSERT(pOptions, c_Source);
    Store(Record(pOptions).WlanIf, value);
}

void ethif(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    VEX_ASSERT(pOptions, c_Source);
    Store(Record(pOptions).EthIf, value);
}

void verbose(VexOptions::BaseOpts_t* pOptions, const char*)
{
    VEX_ASSERT(pOptions, c_Source);
    ++Record(pOptions).Verbose;
}

void DispOpts(VexOptions::BaseOpts_t* pOptions, const char*)
{
    VEX_ASSERT(pOptions, c_Source);
    Record(pOptions).DispOpts = true;
}

void NoDetach(VexOptions::BaseOpts_t* pOptions, const char*)
{
    VEX_ASSERT(pOptions, c_Source);
    Record(pOptions).Detach = false;
}

void PIDFile(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    VEX_ASSERT(pOptions, c_Source);
    Store(Record(pOptions).PIDFile, value);
}

void KelvaraNotifyPort(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    VEX_ASSERT(pOptions, c_Source);
    // strtol rather than atoi: atoi's result is undefined for a number out of
    // int's range, and the port keeps the low 16 bits of whatever was given.
    const long long Port = std::strtoll(value, nullptr, 10);
    Record(pOptions).NotifyPort = static_cast<uint16_t>(static_cast<unsigned long long>(Port) & 0xFFFFu);
}

void StationFile(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    VEX_ASSERT(pOptions, c_Source);
    Record(pOptions).StationFile = value;
}

const VexOptions::OptionDefinition_t OptionTable[c_OptionCount] = {
    {"h", "help", nullptr, "Display This Text", Help, nullptr},
    {"w", "wlessif", "Interface", "The Wireless Interface to use", wlanif, "wlan0"},
    {"e", "ethif", "Interface", "The Wired Interface to use", ethif, "eth1"},
    {"v", nullptr, nullptr, "Verbose", verbose, nullptr},
    {"d", nullptr, nullptr, "Display Set Options", DispOpts, nullptr},
    {"n", "no-detach", nullptr, "Do Not Daemonise", NoDetach, nullptr},
    {"p", "pid", "pid-file", "Where to put a PID file", PIDFile, nullptr},
    {nullptr, "KelvaraNotifyPort", "Port", "Where to send news of a kelvara's existence", KelvaraNotifyPort, nullptr},
    {"s", "StationFile", "file", "File should contain format compatible with iw station dump output", StationFile,
     nullptr},
};

void PrintSettings(std::ostream& Out, const BridgeOptions_t& Options)
{
    Out << "wless IF: " << Options.WlanIf << std::endl;
    Out << "wired IF: " << Options.EthIf << std::endl;
    Out << " verbose: " << Options.Verbose << std::endl;
    Out << "  Daemon? " << (Options.Detach ? "Yes" : "No") << std::endl;
    Out << "PID file: " << Options.PIDFile << std::endl;
    Out << "  KNPort: " << Options.NotifyPort << std::endl;
}

} // namespace BridgeOptions
