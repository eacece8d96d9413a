/*
 * Prints ten of the Options_t fields as labelled lines; Help, DispOpts, CheckCfg and PID are left
 * out.
 */
#include "SettingsBlock.h"

namespace
{
void Line(std::ostream& Out, const char* Label, const std::string& Value)
{
    Out << Label << Value << std::endl;
}
} // namespace

void PrintSettings(std::ostream& Out, const Options_t& Options)
{
    Line(Out, "         wired IF: ", Options.EthIf);
    // The number goes through std::to_string and the Detach flag becomes "Yes" or "No", so every
    // value reaches Line as text.
    Line(Out, "          verbose: ", std::to_string(Options.Verbose));
    Line(Out, "           Daemon? ", Options.Detach ? "Yes" : "No");
    Line(Out, "         PID file: ", Options.PIDFile);
    Line(Out, "  Skerrylink Init: ", Options.RBInit);
    Line(Out, "  wless Config IF: ", Options.WlanCfgName);
    Line(Out, "        T6 Prefix: ", Options.T6Prefix);
    Line(Out, "       PSU Prefix: ", Options.PSUPrefix);
    Line(Out, "    Failsafe SSID: ", Options.FailsafeSSID);
    Line(Out, "    Failsafe  Key: ", Options.FailsafeKey);
}
