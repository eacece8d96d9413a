// The manager daemon: start-up in a fixed order, then the manager's periodic
// step for ever.
#include "CfgManager.h"
#include "GPIOWPLDriver.h"
#include "IDataStore.h"
#include "LinuxDaemonHost.h"
#include "LinuxI2c.h"
#include "ManagerPlatform.h"
#include "ManagerStartup.h"
#include "T6Manager.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>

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
    CLinuxDaemonHost Host(c_LogIdent, 0);
    // Declared before the parts that borrow them, so that they outlive them.
    Options_t Options;
    const ManagerPlatform_t Platform = MakeLinuxManagerPlatform();
    std::unique_ptr<II2CDrv> pI2c;
    std::unique_ptr<CfgManager> pCfg;

    ManagerSteps_t Steps;
    Steps.Configure = [&](Options_t& Running)
    {
        pI2c = OpenI2cBus(Host.Log());
        pCfg = std::make_unique<CfgManager>(pI2c.get(), &Running, &s_WriteProtectLine, Platform.pShell.get(),
                                            Platform.pLog.get(), CfgManager::c_NVMFileName, Platform.pStoreClock.get());
    };
    Steps.CheckConfiguration = [&]() -> int
    {
        // Ended here rather than by returning: no destructor gets to store the
        // devices again once the check has left them as they should be. A
        // non-zero status tells the boot script that nothing was checked.
        std::exit(pCfg->CheckAtBoot() ? 0 : 1);
    };
    Steps.Run = [&](Options_t& Running, const IFDetails_t& Wired) -> int
    {
        CT6Manager Manager(Wired, c_DefaultNodeId, Running, pCfg.get(), pI2c.get());
        Manager.Initialise();
        for (;;)
            Manager.Poll();
    };
    return RunManagerStartup(argc, const_cast<const char**>(argv), Options, Host, std::cout, Steps);
}
