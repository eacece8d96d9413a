#include "LinuxBridgeSocketMaster.h"

#include <sys/socket.h>

CLinuxBridgeSocketMaster::CLinuxBridgeSocketMaster(int Verbosity) : CLinuxSocketMaster(Verbosity)
{
}

int CLinuxBridgeSocketMaster::CreateSocket()
{
    const int Socket = CLinuxSocketMaster::CreateSocket();
    if (Socket >= 0)
    {
        // The forced size needs CAP_NET_ADMIN, which the daemon has on the
        // module; elsewhere the plain option gives what the system allows.
        const int Bytes = c_ReceiveQueueBytes;
        if (setsockopt(Socket, SOL_SOCKET, SO_RCVBUFFORCE, &Bytes, sizeof(Bytes)) != 0)
        {
            setsockopt(Socket, SOL_SOCKET, SO_RCVBUF, &Bytes, sizeof(Bytes));
        }
    }
    return Socket;
}
