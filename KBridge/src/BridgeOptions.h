#ifndef KBRIDGE_BRIDGEOPTIONS_H
#define KBRIDGE_BRIDGEOPTIONS_H

#include "DaemonOptions.h"
#include "VexOptions.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

// The bridge's options record. main owns it for the life of the process.
struct BridgeOptions_t : public VexOptions::BaseOpts_t
{
    bool Help = false;
    std::string WlanIf;
    std::string EthIf;
    int Verbose = 0; // counts "-v"; set to 0 when the daemon detaches
    bool DispOpts = false;
    bool Detach = true;
    std::string PIDFile;
    int PID = 0;             // filled by main once running
    uint16_t NotifyPort = 0; // 0: no radar notices are sent
    std::string StationFile; // empty: no signal strength service
};

// The bridge's command line: the option table handed to
// VexOptions::ProcessOptions and VexOptions::PrintUsage, and its handlers.
// Every handler treats pOptions as a BridgeOptions_t, which must not be null.
namespace BridgeOptions
{

inline constexpr VexOptions::OptionHandler_t Help = DaemonOptions::Help<BridgeOptions_t>;
// wlanif, ethif and PIDFile store value only when it is not null.
inline constexpr VexOptions::OptionHandler_t wlanif =
    DaemonOptions::StoreText<BridgeOptions_t, &BridgeOptions_t::WlanIf>;
inline constexpr VexOptions::OptionHandler_t ethif = DaemonOptions::ethif<BridgeOptions_t>;
inline constexpr VexOptions::OptionHandler_t verbose = DaemonOptions::verbose<BridgeOptions_t>;
inline constexpr VexOptions::OptionHandler_t DispOpts = DaemonOptions::DispOpts<BridgeOptions_t>;
inline constexpr VexOptions::OptionHandler_t NoDetach = DaemonOptions::NoDetach<BridgeOptions_t>;
inline constexpr VexOptions::OptionHandler_t PIDFile = DaemonOptions::PIDFile<BridgeOptions_t>;
// The decimal value in the low 16 bits ("70000" gives 4464); a text that is
// not a number gives 0. value must not be null.
void KelvaraNotifyPort(VexOptions::BaseOpts_t* pOptions, const char* value);
// value must not be null.
void StationFile(VexOptions::BaseOpts_t* pOptions, const char* value);

constexpr size_t c_OptionCount = 9;
extern const VexOptions::OptionDefinition_t OptionTable[c_OptionCount];

// Writes the six-line settings block (interfaces, verbosity, detaching, PID
// file, notify port), flushing after every line.
void PrintSettings(std::ostream& Out, const BridgeOptions_t& Options);

} // namespace BridgeOptions

#endif
