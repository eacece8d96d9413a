#ifndef KBRIDGE_LINUXBRIDGESOCKETMASTER_H
#define KBRIDGE_LINUXBRIDGESOCKETMASTER_H

#include "CLinuxSocketMaster.h"

// The Linux socket master with receive queues deep enough for a relay: a
// radar's data stream arrives at up to tens of thousands of datagrams a
// second, and the system's default queue (about 90 datagrams of 1400 bytes)
// overflows whenever the bridge is kept off the processor for a few
// milliseconds.
class CLinuxBridgeSocketMaster : public CLinuxSocketMaster
{
public:
    // Bytes of queued datagrams (kernel accounting) each socket may hold.
    static constexpr int c_ReceiveQueueBytes = 4 << 20;

    explicit CLinuxBridgeSocketMaster(int Verbosity);

protected:
    int CreateSocket() override;
};

#endif
