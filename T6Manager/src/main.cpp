// The manager daemon: start-up in a fixed order, then the manager's periodic
// step for ever.
#include "AddressText.h"
#include "CfgManager.h"
#include "GPIOWPLDriver.h"
#include "GetInterfaceAddress.h"
#include "IDataStore.h"
#include "LinuxI2c.h"
#include "LinuxProcess.h"
#include "LinuxSystemLog.h"
#include "Options.h"
#include "PidFile.h"
#include "SettingsBlock.h"
#include "T6Manager.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

namespace
{
// Constructing the driver exports GPIO 20, drives it as an output and raises
// it: the EEPROM is write-protected before anything else of the program runs.
// It lives here, in the program alone, so that no test links it.
CGPIOWPLDriver s_WriteProtectLine;

const char* const c_LogIdent = "T6Manager";
const char* const c_I2cBus = "/dev/i2c-0";
// Stays in force until a valid TLA serial number gives the real node id.
const uint32_t c_DefaultNodeId = 0xCBC00000;

// A unit without the bus (or a development machine) is still a module: it
// keeps its data in the file and reports its sensor as unreadable.
std::unique_ptr<II2CDrv> OpenI2cBus(ISystemLog& Log)
{
    try
    {
        return std::unique_ptr<II2CDrv>(new CLinuxI2c(c_I2cBus));
    }
    catch (const std::exception& Error)
    {
        Log.Log(ISystemLog::e_Log_Warning, "Cannot use the I2C bus %s (%s): running without the EEPROM and sensor.",
                c_I2cBus, Error.what());
        return nullptr;
    }
}
} // namespace

int main(int argc, char** argv)
{
    Options_t Options;
    const bool Parsed = VexOptions::ProcessOptions(argc, const_cast<const char**>(argv), ManagerOptions::OptionTable,
                                                   ManagerOptions::c_OptionCount, &Options);
    if (!Parsed || Options.Help)
    {
        VexOptions::PrintUsage(ManagerOptions::OptionTable, ManagerOptions::c_OptionCount, Options.ProgramName);
        return 0;
    }

    if (Options.DispOpts || Options.Verbose > 0)
        PrintSettings(std::cout, Options);

    if (Options.Detach)
    {
        Options.Verbose = 0;
        LinuxProcess::Detach();
    }

    CLinuxSystemLog::Open(c_LogIdent);
    CLinuxSystemLog Log;

    std::unique_ptr<II2CDrv> pI2c = OpenI2cBus(Log);
    CfgManager Cfg(pI2c.get(), &Options, &s_WriteProtectLine, nullptr, &Log);

    // A non-zero status tells the boot script that nothing was checked.
    if (Options.CheckCfg)
        std::exit(Cfg.CheckAtBoot() ? 0 : 1);

    Options.PID = LinuxProcess::ProcessId();
    if (!Options.PIDFile.empty())
    {
        // The daemon is of use without its PID file, but whoever looks for the
        // file must not be told that it is there.
        if (WritePidFile(Options.PIDFile, Options.PID))
            Log.Log(ISystemLog::e_Log_Info, "PID %i Logged to file %s", Options.PID, Options.PIDFile.c_str());
        else
            Log.Log(ISystemLog::e_Log_Error, "PID %i not logged: cannot write file %s", Options.PID,
                    Options.PIDFile.c_str());
    }

    IFDetails_t Wired;
    while (!GetInterfaceAddress(Options.EthIf, Wired))
        LinuxProcess::SleepSeconds(1);
    const std::string WiredAddress = DottedAddress(Wired.Address);
    Log.Log(ISystemLog::e_Log_Info, "if %s has address %s", Options.EthIf.c_str(), WiredAddress.c_str());
    if (Options.Verbose > 0)
        std::cout << "Eth Addr: " << WiredAddress << std::endl;

    CT6Manager Manager(Wired, c_DefaultNodeId, Options, &Cfg, pI2c.get());
    Manager.Initialise();
    for (;;)
        Manager.Poll();
}
