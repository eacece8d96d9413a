#ifndef OPTIONS_DAEMONOPTIONS_H
#define OPTIONS_DAEMONOPTIONS_H

#include "VexAssert.h"
#include "VexOptions.h"

#include <string>

// Option handlers made from a record type and one of its fields, and the six
// rows that every daemon's table holds (help, wired interface, verbosity,
// settings printout, staying in the foreground, PID file). A daemon lists the
// rows in its own table, in its own order, and keeps its record's fields in
// its own order; the rows only ask that the record has the fields Help,
// EthIf, Verbose, DispOpts, Detach and PIDFile.
//
// Every handler treats pOptions as pointing to an Options_T, which must not
// be null: a null record stops the program through the assertion "pOptions"
// in "src/main".
namespace DaemonOptions
{

template <class Options_T>
Options_T& Record(VexOptions::BaseOpts_t* pOptions)
{
    VEX_ASSERT(pOptions, "src/main");
    return *static_cast<Options_T*>(pOptions);
}

// Sets Field; the value is ignored.
template <class Options_T, bool Options_T::*Field>
void SetFlag(VexOptions::BaseOpts_t* pOptions, const char*)
{
    Record<Options_T>(pOptions).*Field = true;
}

// Clears Field; the value is ignored.
template <class Options_T, bool Options_T::*Field>
void ClearFlag(VexOptions::BaseOpts_t* pOptions, const char*)
{
    Record<Options_T>(pOptions).*Field = false;
}

// Adds 1 to Field at every appearance; the value is ignored.
template <class Options_T, int Options_T::*Field>
void Count(VexOptions::BaseOpts_t* pOptions, const char*)
{
    ++(Record<Options_T>(pOptions).*Field);
}

// Stores value in Field; a null value leaves Field as it is.
template <class Options_T, std::string Options_T::*Field>
void StoreText(VexOptions::BaseOpts_t* pOptions, const char* value)
{
    Options_T& Options = Record<Options_T>(pOptions);
    if (value != nullptr)
    {
        Options.*Field = value;
    }
}

template <class Options_T>
inline constexpr VexOptions::OptionHandler_t Help = SetFlag<Options_T, &Options_T::Help>;
template <class Options_T>
inline constexpr VexOptions::OptionHandler_t ethif = StoreText<Options_T, &Options_T::EthIf>;
template <class Options_T>
inline constexpr VexOptions::OptionHandler_t verbose = Count<Options_T, &Options_T::Verbose>;
template <class Options_T>
inline constexpr VexOptions::OptionHandler_t DispOpts = SetFlag<Options_T, &Options_T::DispOpts>;
template <class Options_T>
inline constexpr VexOptions::OptionHandler_t NoDetach = ClearFlag<Options_T, &Options_T::Detach>;
template <class Options_T>
inline constexpr VexOptions::OptionHandler_t PIDFile = StoreText<Options_T, &Options_T::PIDFile>;

template <class Options_T>
inline constexpr VexOptions::OptionDefinition_t c_HelpRow = {
    "h", "help", nullptr, "Display This Text", Help<Options_T>, nullptr};
template <class Options_T>
inline constexpr VexOptions::OptionDefinition_t c_EthIfRow = {
    "e", "ethif", "Interface", "The Wired Interface to use", ethif<Options_T>, "eth1"};
template <class Options_T>
inline constexpr VexOptions::OptionDefinition_t c_VerboseRow = {"v",    nullptr, nullptr, "Verbose", verbose<Options_T>,
                                                                nullptr};
template <class Options_T>
inline constexpr VexOptions::OptionDefinition_t c_DispOptsRow = {
    "d", nullptr, nullptr, "Display Set Options", DispOpts<Options_T>, nullptr};
template <class Options_T>
inline constexpr VexOptions::OptionDefinition_t c_NoDetachRow = {
    "n", "no-detach", nullptr, "Do Not Daemonise", NoDetach<Options_T>, nullptr};
template <class Options_T>
inline constexpr VexOptions::OptionDefinition_t c_PIDFileRow = {
    "p", "pid", "pid-file", "Where to put a PID file", PIDFile<Options_T>, nullptr};

} // namespace DaemonOptions

#endif
