#ifndef T6MANAGER_OPTIONS_H
#define T6MANAGER_OPTIONS_H

#include "DaemonOptions.h"
#include "VexOptions.h"

#include <cstddef>
#include <string>

// The manager's options record. main owns it for the life of the process; the
// manager object and the configuration manager borrow it and read it.
struct Options_t : public VexOptions::BaseOpts_t
{
    bool Help = false;
    std::string EthIf;
    int Verbose = 0; // counts "-v"; set to 0 when the daemon detaches
    bool DispOpts = false;
    bool Detach = true;
    std::string PIDFile;
    int PID = 0; // filled by main once running
    std::string RBInit;
    std::string WlanCfgName;
    std::string T6Prefix;
    std::string PSUPrefix;
    std::string FailsafeSSID;
    std::string FailsafeKey;
    bool CheckCfg = false;
};

// The manager's command line: the option table handed to
// VexOptions::ProcessOptions and VexOptions::PrintUsage, and its handlers.
// Every handler treats pOptions as an Options_t, which must not be null.
// Value handlers store value only when it is not null; flag handlers ignore it.
namespace ManagerOptions
{

inline constexpr VexOptions::OptionHandler_t Help = DaemonOptions::Help<Options_t>;
inline constexpr VexOptions::OptionHandler_t ethif = DaemonOptions::ethif<Options_t>;
inline constexpr VexOptions::OptionHandler_t verbose = DaemonOptions::verbose<Options_t>;
inline constexpr VexOptions::OptionHandler_t DispOpts = DaemonOptions::DispOpts<Options_t>;
inline constexpr VexOptions::OptionHandler_t NoDetach = DaemonOptions::NoDetach<Options_t>;
inline constexpr VexOptions::OptionHandler_t PIDFile = DaemonOptions::PIDFile<Options_t>;
inline constexpr VexOptions::OptionHandler_t RBInit = DaemonOptions::StoreText<Options_t, &Options_t::RBInit>;
inline constexpr VexOptions::OptionHandler_t wlanCfgName = DaemonOptions::StoreText<Options_t, &Options_t::WlanCfgName>;
inline constexpr VexOptions::OptionHandler_t T6Prefix = DaemonOptions::StoreText<Options_t, &Options_t::T6Prefix>;
inline constexpr VexOptions::OptionHandler_t PSUPrefix = DaemonOptions::StoreText<Options_t, &Options_t::PSUPrefix>;
inline constexpr VexOptions::OptionHandler_t FailsafeSSID =
    DaemonOptions::StoreText<Options_t, &Options_t::FailsafeSSID>;
inline constexpr VexOptions::OptionHandler_t FailsafeKey = DaemonOptions::StoreText<Options_t, &Options_t::FailsafeKey>;
inline constexpr VexOptions::OptionHandler_t CheckCfg = DaemonOptions::SetFlag<Options_t, &Options_t::CheckCfg>;

constexpr size_t c_OptionCount = 13;
extern const VexOptions::OptionDefinition_t OptionTable[c_OptionCount];

} // namespace ManagerOptions

#endif
