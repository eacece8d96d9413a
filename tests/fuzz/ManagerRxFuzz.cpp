// One datagram from the wired network through the manager's OnRx, on fakes
// for the store, the configuration manager, the shell, the sockets and the
// clock. A fresh manager per input, so that a failing input replays alone.
#include "FuzzInput.h"
#include "ManagerDataStore.h"
#include "Options.h"
#include "T6Manager.h"
#include "fakes/CFakeShell.h"
#include "fakes/CFakeSystemLog.h"
#include "fakes/CFakeTimeOfDayClock.h"
#include "fakes/CRecordingSocketMaster.h"
#include "fakes/FakeCfgManager.h"
#include "fakes/FakeDataStore.h"
#include "fakes/FakeI2CDrv.h"

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The string's bytes without a terminator, the form in which the fake store holds an object.
std::vector<uint8_t> Text(const std::string& Value)
{
    return std::vector<uint8_t>(Value.begin(), Value.end());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size)
{
    // Built once per process: a scratch folder holding an etc folder, given to the manager as its
    // root.
    static const std::string Root = []
    {
        const std::string Path = FuzzInput::ScratchFile("root");
        mkdir(Path.c_str(), 0700);
        mkdir((Path + "/etc").c_str(), 0700);
        return Path;
    }();

    // A fresh store, shell, log and manager per input, with three serial objects filled before the
    // manager is built.
    CFakeDataStore Store(ManagerDataStore::c_Objects, ManagerDataStore::c_ObjectCount);
    Store.Objects[ManagerDataStore::c_Object_SerialType1] = Text("11111111");
    Store.Objects[ManagerDataStore::c_Object_TLASerial] = Text("03512345");
    Store.Objects[ManagerDataStore::c_Object_PSUSerial] = Text("22222222");
    CFakeShell Shell;
    CFakeSystemLog Log;
    Options_t Options;
    // Only the program name, so ProcessOptions applies the manager table's defaults and nothing
    // else, as for a start without arguments.
    const char* Args[] = {"T6Manager"};
    VexOptions::ProcessOptions(1, Args, ManagerOptions::OptionTable, ManagerOptions::c_OptionCount, &Options);
    CFakeCfgManager Cfg(&Store, &Shell, &Log);
    CFakeI2CDrv Bus;
    CT6Manager Manager(IFDetails_t{0xC0000201, 0xFFFFFF00}, 0xCBC00000, Options, &Cfg, &Bus,
                       std::make_unique<CRecordingSocketMaster>(), std::make_unique<CFakeTimeOfDayClock>(), Root);
    // Initialise runs before OnRx, as in a normal start, so the datagram reaches a set-up manager.
    Manager.Initialise();

    Datagram_t Datagram;
    Datagram.Valid = true;
    // The whole input becomes the payload, sent to the manager's own address at port 5190.
    Datagram.Data.assign(pData, pData + Size);
    Datagram.From = IPEndpoint_t{0xC0000202, 40000};
    Datagram.To = IPEndpoint_t{0xC0000201, 5190};
    Manager.OnRx(Datagram);
    return 0;
}
