#ifndef T6MANAGER_OPTIONS_H
#define T6MANAGER_OPTIONS_H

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

void Help(VexOptions::BaseOpts_t* pOptions, const char* value);
void ethif(VexOptions::BaseOpts_t* pOptions, const char* value);
void verbose(VexOptions::BaseOpts_t* pOptions, const char* value);
void DispOpts(VexOptions::BaseOpts_t* pOptions, const char* value);
void NoDetach(VexOptions::BaseOpts_t* pOptions, const char* value);
void PIDFile(VexOptions::BaseOpts_t* pOptions, const char* value);
void RBInit(VexOptions::BaseOpts_t* pOptions, const char* value);
void wlanCfgName(VexOptions::BaseOpts_t* pOptions, const char* value);
void T6Prefix(VexOptions::BaseOpts_t* pOptions, const char* value);
void PSUPrefix(VexOptions::BaseOpts_t* pOptions, const char* value);
void FailsafeSSID(VexOptions::BaseOpts_t* pOptions, const char* value);
void FailsafeKey(VexOptions::BaseOpts_t* pOptions, const char* value);
void CheckCfg(VexOptions::BaseOpts_t* pOptions, const char* value);

constexpr size_t c_OptionCount = 13;
extern const VexOptions::OptionDefinition_t OptionTable[c_OptionCount];

} // namespace ManagerOptions

#endif
