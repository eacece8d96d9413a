// The manager object's constructor that builds its own Linux pieces: it
// belongs with the daemon's platform, not with the portable engine.
#include "T6Manager.h"

#include "CLinuxSocketMaster.h"
#include "LinuxTimeOfDayClock.h"

#include <memory>

CT6Manager::CT6Manager(IFDetails_t IFDetails, uint32_t NodeId, Options_t& Options, ICfgManager* pCfgMgr, II2CDrv* pI2c)
    : CT6Manager(IFDetails, NodeId, Options, pCfgMgr, pI2c, std::make_unique<CLinuxSocketMaster>(Options.Verbose),
                 std::make_unique<CLinuxTimeOfDayClock>(), std::string())
{
}
