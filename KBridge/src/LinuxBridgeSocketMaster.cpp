#include "LinuxBridgeSocketMaster.h"

#include <sys/socket.h>

namespace
{
bool SetReceiveQueue(int Socket, int Bytes)
{
    // The forced size needs CAP_NET_ADMIN, which the daemon has on the
    // module; elsewhere the plain option gives what the system allows.
    return setsockopt(Socket, SOL_SOCKET, SO_RCVBUFFORCE, &Bytes, sizeof(Bytes)) == 0 ||
           setsockopt(Socket, SOL_SOCKET, SO_RCVBUF, &Bytes, sizeof(Bytes)) == 0;
}
} // namespace

CLinuxBridgeSocketMaster::CLinuxBridgeSocketMaster(int Verbosity) : CLinuxSocketMaster(Verbosity)
{
}

int CLinuxBridgeSocketMaster::CreateSocket()
{
    const int Socket = CLinuxSocketMaster::CreateSocket();
    if (Socket >= 0)
    {
        SetReceiveQueue(Socket, c_SendOnlyQueueBytes);
    }
    return Socket;
}

bool CLinuxBridgeSocketMaster::PrepareToReceive(int Socket)
{
    return SetReceiveQueue(Socket, c_ReceiveQueueBytes);
}
