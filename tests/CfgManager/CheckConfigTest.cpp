/*
 * Checks CfgManager::CheckConfig, which compares the SSID read through uci with the TLA and PSU
 * serials in the data store. Depending on the result it does nothing, copies the SSID's serial
 * into the store, or rewrites the Wi-Fi settings. A table gives each case its own fake store,
 * shell and log, and checks the shell commands, the first log line, the store writes and the
 * absence of a Process event. The remaining tests use the fixture's shared manager to cover
 * repeated checks, the notice line, a prefix overlapping the PSU prefix, and verbose output.
 */
#include "CfgManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ManagerDataStore;

namespace
{
// Keys worked out with a bitwise CRC-16/XMODEM written apart from the code
// under test (see WifiTest.cpp for the CRCs).
const char* const c_KeyTla11223344 = "980442ff"; // "Kelvara_T6_" + "11223344"
const char* const c_KeyPsu55667788 = "4bd8b028"; // "Kelvara_PSU_" + "55667788"
const char* const c_KeyTlaEmpty = "00003bec";    // "Kelvara_T6_" + ""

// One row: the stored serials, the SSID that uci reports, the flag passed to CheckConfig, and the
// expected commands, first log line and store writes.
struct CheckConfigCase_t
{
    const char* Name;
    const char* Tla; // stored serial; nullptr: erased (0xFF bytes); shorter texts end in zero bytes
    const char* Psu;
    const char* Ssid;
    // When true, the rows expect the reconfiguration without the stop, wifi down, reload and start
    // steps.
    bool NoRestart;
    const char* LogLine;
    std::vector<std::string> Commands; // after the two uci reads
    // Store Write events as the fake records them; the serial "12345678" shows as its character
    // codes 3132333435363738.
    std::vector<std::string> StoreWrites;
};

// Read top to bottom, the rows give the order of choice. A stored TLA serial wins, even an empty
// one and even over a matching PSU SSID. With the TLA erased, a TLA SSID whose serial is all
// digits is copied to the store. Next a stored PSU serial is used. With neither, the fail-safe
// SSID and key are set, even when they are already in use.
const CheckConfigCase_t c_Cases[] = {
    {"TLA in store and SSID, any key",
     "11223344",
     nullptr,
     "Kelvara_T6_11223344",
     false,
     "CheckConfig - All Good.",
     {},
     {}},
    {"TLA wins over a matching PSU SSID",
     "11223344",
     "55667788",
     "Kelvara_PSU_55667788",
     false,
     "CheckConfig - Reconfigure to Datastore TLA.",
     ReconfigureEvents("Kelvara_T6_11223344", c_KeyTla11223344, true),
     {}},
    {"TLA SSID of another serial, no restart",
     "11223344",
     nullptr,
     "Kelvara_T6_99990000",
     true,
     "CheckConfig - Reconfigure to Datastore TLA.",
     ReconfigureEvents("Kelvara_T6_11223344", c_KeyTla11223344, false),
     {}},
    {"TLA in store, fail-safe SSID",
     "11223344",
     nullptr,
     "Tdcdvwl_Hjgsrvxp",
     false,
     "CheckConfig - Reconfigure to Datastore TLA.",
     ReconfigureEvents("Kelvara_T6_11223344", c_KeyTla11223344, true),
     {}},
    {"empty TLA text counts as valid",
     "",
     nullptr,
     "Tdcdvwl_Hjgsrvxp",
     true,
     "CheckConfig - Reconfigure to Datastore TLA.",
     ReconfigureEvents("Kelvara_T6_", c_KeyTlaEmpty, false),
     {}},
    {"TLA erased, TLA SSID copied to the store",
     nullptr,
     nullptr,
     "Kelvara_T6_12345678",
     false,
     "CheckConfig - Config->DataStore TLA.",
     {},
     {"Write 0x28000009[0] 3132333435363738"}},
    {"TLA SSID copied even with a PSU stored",
     nullptr,
     "55667788",
     "Kelvara_T6_12345678",
     false,
     "CheckConfig - Config->DataStore TLA.",
     {},
     {"Write 0x28000009[0] 3132333435363738"}},
    {"short TLA SSID serial offered to the store",
     nullptr,
     nullptr,
     "Kelvara_T6_1234",
     false,
     "CheckConfig - Config->DataStore TLA.",
     {},
     {"Write 0x28000009[0] 31323334"}},
    {"PSU in store and SSID",
     nullptr,
     "55667788",
     "Kelvara_PSU_55667788",
     false,
     "CheckConfig - No Change - PSU.",
     {},
     {}},
    {"PSU SSID of another serial",
     nullptr,
     "55667788",
     "Kelvara_PSU_00000001",
     false,
     "CheckConfig - Reconfigure to DataStore PSU.",
     ReconfigureEvents("Kelvara_PSU_55667788", c_KeyPsu55667788, true),
     {}},
    {"TLA SSID with letters, PSU stored",
     nullptr,
     "55667788",
     "Kelvara_T6_12AB",
     true,
     "CheckConfig - Reconfigure to DataStore PSU.",
     ReconfigureEvents("Kelvara_PSU_55667788", c_KeyPsu55667788, false),
     {}},
    {"both erased, PSU SSID copied to the store",
     nullptr,
     nullptr,
     "Kelvara_PSU_00000001",
     false,
     "CheckConfig - Config->DataStore PSU.",
     {},
     {"Write 0x2800000f[0] 3030303030303031"}},
    {"both erased, fail-safe SSID set again",
     nullptr,
     nullptr,
     "Tdcdvwl_Hjgsrvxp",
     false,
     "CheckConfig - Go To Fallback.",
     ReconfigureEvents("Tdcdvwl_Hjgsrvxp", "Rjopxk_Wqqcpbqgg", true),
     {}},
    {"both not digits, other SSID, no restart",
     "1234567X",
     "ABCDEFGH",
     "HomeNet",
     true,
     "CheckConfig - Go To Fallback.",
     ReconfigureEvents("Tdcdvwl_Hjgsrvxp", "Rjopxk_Wqqcpbqgg", false),
     {}},
};

// Pads the serial to c_SerialNumberBytes with zero bytes, so "1234" becomes four digits and four
// zeros; nullptr leaves the object as the fake store starts it.
void StoreSerial(CFakeDataStore& DataStore, uint32_t ObjectId, const char* Serial)
{
    if (Serial != nullptr)
    {
        std::string Bytes(Serial);
        Bytes.resize(c_SerialNumberBytes, '\0');
        DataStore.SetText(ObjectId, Bytes);
    }
}

std::vector<std::string> Writes(const std::vector<std::string>& Events)
{
    // rfind at position 0 matches only at the start, so this keeps the events that begin with
    // Write.
    std::vector<std::string> Result;
    for (const std::string& Event : Events)
        if (Event.rfind("Write", 0) == 0)
            Result.push_back(Event);
    return Result;
}

class CheckConfigTest : public CfgManagerFixture
{
};
} // namespace

TEST_F(CheckConfigTest, EachStateTakesItsRow)
{
    // Each row builds its own store, shell, log and manager so that no row sees another's writes
    // or commands; only Options comes from the fixture.
    for (const CheckConfigCase_t& Case : c_Cases)
    {
        SCOPED_TRACE(Case.Name);
        CFakeDataStore CaseStore(c_Objects, c_ObjectCount);
        CFakeShell CaseShell;
        CFakeSystemLog CaseLog;
        StoreSerial(CaseStore, c_Object_TLASerial, Case.Tla);
        StoreSerial(CaseStore, c_Object_PSUSerial, Case.Psu);
        CaseShell.Outputs[c_GetSsid] = std::string(Case.Ssid) + "\n";
        CaseShell.Outputs[c_GetKey] = "somekey\n";
        CfgManager Manager(&CaseStore, &Options, &CaseShell, &CaseLog);

        Manager.CheckConfig(Case.NoRestart);

        // Every row expects the SSID and key reads first, with the row's commands after them.
        std::vector<std::string> Expected = {c_GetSsid, c_GetKey};
        Expected.insert(Expected.end(), Case.Commands.begin(), Case.Commands.end());
        EXPECT_EQ(Expected, CaseShell.Events);
        ASSERT_FALSE(CaseLog.Lines.empty());
        EXPECT_EQ(Case.LogLine, CaseLog.Lines[0].Text);
        EXPECT_EQ(ISystemLog::e_Log_Debug, CaseLog.Lines[0].Priority);
        EXPECT_EQ(Case.StoreWrites, Writes(CaseStore.Events));
        // No row expects CheckConfig to ask the store to Process, even after a write.
        EXPECT_EQ(0, std::count(CaseStore.Events.begin(), CaseStore.Events.end(), "Process"));
    }
}

TEST_F(CheckConfigTest, CopiedSerialIsInTheStoreAndTheNextCheckIsGood)
{
    // The TLA object is erased, so this SSID's serial is copied in; the second check then finds
    // store and SSID agreeing and only reads.
    SetWifi("Kelvara_T6_12345678");
    Manager().CheckConfig(false);
    EXPECT_EQ("12345678", Store.Text(c_Object_TLASerial));

    // Leaves only the second check's commands to compare.
    Shell.Events.clear();
    Manager().CheckConfig(false);
    EXPECT_EQ(std::vector<std::string>({c_GetSsid, c_GetKey}), Shell.Events);
    EXPECT_EQ("CheckConfig - All Good.", Log.Lines.back().Text);
}

TEST_F(CheckConfigTest, RefusedShortSerialLeavesTheObjectErasedAndIsOfferedAgain)
{
    // The four-digit serial is written, but the object still reads back as eight 0xFF bytes, so
    // the next check offers it again.
    SetWifi("Kelvara_T6_1234");
    Manager().CheckConfig(false);
    Manager().CheckConfig(false);
    EXPECT_EQ(std::string(8, '\xFF'), Store.Text(c_Object_TLASerial));
    EXPECT_EQ(std::vector<std::string>(2, "Write 0x28000009[0] 31323334"), Writes(Store.Events));
}

TEST_F(CheckConfigTest, ReconfigurationIsLoggedAtNoticeWithSsidAndKey)
{
    // Set on the shared Store before Manager() builds the manager on first use.
    Store.SetText(c_Object_TLASerial, "11223344");
    SetWifi("Tdcdvwl_Hjgsrvxp");
    Manager().CheckConfig(true);
    // The first entry is the debug decision; the second names the SSID and key being applied.
    ASSERT_EQ(2u, Log.Lines.size());
    EXPECT_EQ(ISystemLog::e_Log_Notice, Log.Lines[1].Priority);
    EXPECT_EQ("Reconfiguring System to Kelvara_T6_11223344 with key 980442ff", Log.Lines[1].Text);
}

TEST_F(CheckConfigTest, PrefixThatBeginsThePsuPrefixKeepsReconfiguringToPsu)
{
    // The mode setting's prefix "Kelvara_" reads a PSU SSID as a TLA SSID
    // whose serial is not all digits.
    Options.T6Prefix = "Kelvara_";
    Store.SetText(c_Object_PSUSerial, "55667788");
    SetWifi("Kelvara_PSU_55667788");
    // Each call is expected to produce the same reads and the same PSU reconfiguration; NoRestart
    // true keeps the restart steps out of both.
    Manager().CheckConfig(true);
    Manager().CheckConfig(true);

    std::vector<std::string> Expected = {c_GetSsid, c_GetKey};
    const std::vector<std::string> Once = ReconfigureEvents("Kelvara_PSU_55667788", c_KeyPsu55667788, false);
    Expected.insert(Expected.end(), Once.begin(), Once.end());
    Expected.insert(Expected.end(), {c_GetSsid, c_GetKey});
    Expected.insert(Expected.end(), Once.begin(), Once.end());
    EXPECT_EQ(Expected, Shell.Events);
}

TEST_F(CheckConfigTest, VerboseDescribesWhatWasRead)
{
    // Verbose output goes to standard output and is captured here; the erased PSU object prints as
    // eight raw 0xFF bytes.
    Options.Verbose = 1;
    Store.SetText(c_Object_TLASerial, "11223344");
    SetWifi("Kelvara_T6_11223344", "980442ff");
    ::testing::internal::CaptureStdout();
    Manager().CheckConfig(true);
    const std::string Output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ("System SSID: Kelvara_T6_11223344 Key: 980442ff\n"
              "Valid? 1 Type: 2 S/N: 11223344\n"
              "SN Invalidated By: 0xff @ 0\n"
              "DataStore (PSU): \xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\n"
              "DataStore (TLA): 11223344\n",
              Output);
}
