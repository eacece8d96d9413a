#ifndef KBRIDGE_LINUXBRIDGESOCKETMASTER_H
#define KBRIDGE_LINUXBRIDGESOCKETMASTER_H

#include "CLinuxSocketMaster.h"

// The Linux socket master with receive queues sized for a relay. A radar's
// data stream arrives at up to tens of thousands of datagrams a second, and
// the system's default queue (about 90 datagrams of 1400 bytes) overflows
// whenever the bridge is kept off the processor for a few milliseconds, so
// every socket the bridge reads gets a deep queue. A socket that only sends
// is never read: whatever arrives there stays queued for as long as the
// socket is open, so it keeps a queue of a few datagrams.
class CLinuxBridgeSocketMaster : public CLinuxSocketMaster
{
public:
    // Bytes of queued datagrams (kernel accounting) asked for; the kernel
    // doubles the figure for its own overhead.
    static constexpr int c_ReceiveQueueBytes = 4 << 20;
    static constexpr int c_SendOnlyQueueBytes = 4 << 10;

    explicit CLinuxBridgeSocketMaster(int Verbosity);

protected:
    int CreateSocket() override;
    bool PrepareToReceive(int Socket) override;
};

#endif
