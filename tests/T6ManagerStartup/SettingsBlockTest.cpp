/*
 * Checks the exact ten-line block PrintSettings writes for two parsed option sets. One uses only
 * -d and keeps every default; the other sets every value option. Labels are right-aligned to a
 * common width, and an empty PID file still gets its labelled line.
 */
#include "SettingsBlock.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

Options_t Parsed(std::vector<const char*> Args)
{
    Args.insert(Args.begin(), "T6Manager");
    Options_t Options;
    // Unlike the options test's Parse, the result of ProcessOptions is not checked here; only the
    // printed block is compared.
    VexOptions::ProcessOptions(static_cast<int>(Args.size()), Args.data(), ManagerOptions::OptionTable,
                               ManagerOptions::c_OptionCount, &Options);
    return Options;
}

struct SettingsCase_t
{
    std::vector<const char*> Args;
    const char* Expected;
};

const SettingsCase_t c_Cases[] = {
    {{"-d"},
     "         wired IF: eth1\n"
     "          verbose: 0\n"
     "           Daemon? Yes\n"
     "         PID file: \n"
     "  Skerrylink Init: /etc/init.d/Skerrylink\n"
     "  wless Config IF: @wifi-iface[0]\n"
     "        T6 Prefix: Kelvara_T6_\n"
     "       PSU Prefix: Kelvara_PSU_\n"
     "    Failsafe SSID: Tdcdvwl_Hjgsrvxp\n"
     "    Failsafe  Key: Rjopxk_Wqqcpbqgg\n"},
    {{"-v", "-v", "-n", "-e", "br-lan", "-p", "/run/t6.pid", "--rbi", "/etc/init.d/Other", "--wlCfg", "wl1",
      "--T6Prefix", "Kelvara_", "--PSUPrefix", "P_", "--FailsafeSSID", "Safe", "--FailsafeKey", "Key8Char"},
     "         wired IF: br-lan\n"
     "          verbose: 2\n"
     "           Daemon? No\n"
     "         PID file: /run/t6.pid\n"
     "  Skerrylink Init: /etc/init.d/Other\n"
     "  wless Config IF: wl1\n"
     "        T6 Prefix: Kelvara_\n"
     "       PSU Prefix: P_\n"
     "    Failsafe SSID: Safe\n"
     "    Failsafe  Key: Key8Char\n"},
};

} // namespace

TEST(SettingsBlockTest, EveryOptionAppearsUnderItsLabel)
{
    for (const SettingsCase_t& Case : c_Cases)
    {
        SCOPED_TRACE(Case.Expected);
        std::ostringstream Out;
        PrintSettings(Out, Parsed(Case.Args));
        EXPECT_EQ(Case.Expected, Out.str());
    }
}
