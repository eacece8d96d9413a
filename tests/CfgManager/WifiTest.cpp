/*
 * Tests the manager's Wi-Fi handling through the fixture's fake shell and log. The areas covered
 * are key derivation from CRCs of the serial and of the full SSID, splitting an SSID into a device
 * type and a serial by its prefix, reading uci values up to the first line end, and the shell
 * commands and log lines of reconfiguring and of the bridge script. Options set inside a test
 * steer the manager's next call.
 */
#include "CfgManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class WifiTest : public CfgManagerFixture
{
};
} // namespace

TEST_F(WifiTest, DeriveKeyJoinsTheSerialAndSsidCrcs)
{
    // CRC-16/XMODEM worked out bit by bit with a separate reference:
    //   "11223344" 0x9804, "Kelvara_T6_11223344" 0x42ff
    //   "55667788" 0x4bd8, "Kelvara_PSU_55667788" 0xb028, "Kelvara_55667788" 0xe927
    //   "00000001" 0xf698, "Kelvara_PSU_00000001" 0x0d68 (leading zero kept)
    //   "" 0x0000, "Kelvara_T6_" 0x3bec
    const struct
    {
        const char* Prefix;
        const char* Serial;
        const char* Key;
    } Cases[] = {
        {"Kelvara_T6_", "11223344", "980442ff"}, {"Kelvara_PSU_", "55667788", "4bd8b028"},
        {"Kelvara_", "55667788", "4bd8e927"},    {"Kelvara_PSU_", "00000001", "f6980d68"},
        {"Kelvara_T6_", "", "00003bec"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Prefix) + Case.Serial);
        // The key is the serial CRC followed by the SSID CRC, each as four lower-case hex digits:
        // "11223344" gives 0x9804 and "Kelvara_T6_11223344" gives 0x42ff, so the key is
        // "980442ff". An empty serial still gives "0000".
        EXPECT_EQ(Case.Key, Manager().DeriveKey(Case.Prefix, Case.Serial));
    }
}

TEST_F(WifiTest, DeriveKeyVerboseShowsTheWorking)
{
    Options.Verbose = 1;
    ::testing::internal::CaptureStdout();
    Manager().DeriveKey("Kelvara_PSU_", "00000001");
    // The verbose line prints the CRCs unpadded (0xd68), while the key pads each one to four
    // digits (0d68).
    EXPECT_EQ("Prefix: Kelvara_PSU_ SerialNo: 00000001\n"
              "SSID: Kelvara_PSU_00000001\n"
              "SN CRC: 0xf698 SSID CRC: 0xd68\n"
              "Resultant Key: f6980d68\n",
              ::testing::internal::GetCapturedStdout());
}

TEST_F(WifiTest, ParseSsidSplitsTypeAndSerial)
{
    const struct
    {
        const char* Ssid;
        const char* T6Prefix;
        bool bResult;
        int Type;
        const char* Serial;
    } Cases[] = {
        {"Kelvara_T6_12345678", "Kelvara_T6_", true, 2, "12345678"},
        {"Kelvara_PSU_12345678", "Kelvara_T6_", true, 4, "12345678"},
        {"Kelvara_T6_", "Kelvara_T6_", true, 2, ""},
        {"Kelvara_T6_ab cd", "Kelvara_T6_", true, 2, "ab cd"},
        {"Kelvara_T6", "Kelvara_T6_", false, 0, ""},
        {"kelvara_T6_12345678", "Kelvara_T6_", false, 0, ""},
        {"Tdcdvwl_Hjgsrvxp", "Kelvara_T6_", false, 0, ""},
        {"", "Kelvara_T6_", false, 0, ""},
        {"Kelvara_PSU_12345678", "Kelvara_", true, 2, "PSU_12345678"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Ssid);
        // An SSID that starts with T6Prefix gives type 2, and one that starts with "Kelvara_PSU_"
        // gives type 4. The T6 prefix is tried first, so with the prefix "Kelvara_" a PSU SSID
        // reads as type 2 with serial "PSU_12345678". Matching is case-sensitive, and a failed
        // parse resets Type to 0 and Serial to empty, overwriting -1 and "left over".
        Options.T6Prefix = Case.T6Prefix;
        int Type = -1;
        std::string Serial = "left over";
        EXPECT_EQ(Case.bResult, Manager().ParseSsid(Case.Ssid, Type, Serial));
        EXPECT_EQ(Case.Type, Type);
        EXPECT_EQ(Case.Serial, Serial);
    }
}

TEST_F(WifiTest, GetWifiReadsTheConfiguredSectionUpToTheLineEnd)
{
    Options.WlanCfgName = "radio1";
    // The fake shell answers by exact command text. WlanCfgName picks the uci section, and only
    // the first line of the ssid output is kept.
    Shell.Outputs = {{"uci get wireless.radio1.ssid", "Kelvara_T6_11223344\nsecond line\n"},
                     {"uci get wireless.radio1.key", "980442ff"}};
    std::string Ssid;
    std::string Key;
    Manager().GetWifi(Ssid, Key);
    EXPECT_EQ("Kelvara_T6_11223344", Ssid);
    EXPECT_EQ("980442ff", Key);
    EXPECT_EQ(std::vector<std::string>({"uci get wireless.radio1.ssid", "uci get wireless.radio1.key"}), Shell.Events);
}

TEST_F(WifiTest, UciGetCutsAtTheFirstLineEnd)
{
    const struct
    {
        const char* Output;
        const char* Value;
    } Cases[] = {
        {"static\n", "static"}, {"static\r\n", "static"}, {"a\rb\nc", "a"}, {"whole", "whole"}, {"", ""}, {"\n", ""}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Output);
        Shell.Outputs["uci get network.lan.proto"] = Case.Output;
        EXPECT_EQ(Case.Value, Manager().UciGet("network.lan.proto"));
    }
}

TEST_F(WifiTest, ReconfigureWithRestartFramesTheChangeWithTheBridgeAndWifi)
{
    Manager().Reconfigure("Kelvara_T6_11223344", "980442ff", false);
    // The third argument is a no-restart flag. False here means the expected shell events are the
    // restarting ones, and the log gets the reconfigure line and then the bridge stop and start,
    // all at notice priority.
    EXPECT_EQ(ReconfigureEvents("Kelvara_T6_11223344", "980442ff", true), Shell.Events);
    EXPECT_EQ(std::vector<std::string>({"Reconfiguring System to Kelvara_T6_11223344 with key 980442ff",
                                        "Stopping Skerrylink", "Starting Skerrylink"}),
              Log.Texts());
    for (const CFakeSystemLog::Line_t& Line : Log.Lines)
        EXPECT_EQ(ISystemLog::e_Log_Notice, Line.Priority);
}

TEST_F(WifiTest, ReconfigureWithoutRestartOnlyChangesUci)
{
    Manager().Reconfigure("Tdcdvwl_Hjgsrvxp", "Rjopxk_Wqqcpbqgg", true);
    EXPECT_EQ(ReconfigureEvents("Tdcdvwl_Hjgsrvxp", "Rjopxk_Wqqcpbqgg", false), Shell.Events);
}

TEST_F(WifiTest, ValuesTheShellWouldActOnArriveQuoted)
{
    // Each value is wrapped in single quotes, and an embedded quote becomes '\'' so the shell
    // takes the space and the ';' as literal text. Without a restart, only the two sets and the
    // commit run.
    Manager().Reconfigure("Boat net", "it's;reboot", true);
    EXPECT_EQ(std::vector<std::string>({"uci set wireless.@wifi-iface[0].ssid='Boat net'",
                                        "uci set wireless.@wifi-iface[0].key='it'\\''s;reboot'", "uci commit"}),
              Shell.Events);
}

TEST_F(WifiTest, BridgeScriptRunsWithStartOrStop)
{
    // A 300-character path checks that the bridge command is built at full length.
    Options.RBInit = "/opt/init/" + std::string(300, 'b');
    Manager().StartBridge();
    Manager().StopBridge();
    // A long path stays whole: cut, it would name another command.
    EXPECT_EQ(std::vector<std::string>({Options.RBInit + " start", Options.RBInit + " stop"}), Shell.Events);
    EXPECT_EQ(std::vector<std::string>({"Starting Skerrylink", "Stopping Skerrylink"}), Log.Texts());
}
