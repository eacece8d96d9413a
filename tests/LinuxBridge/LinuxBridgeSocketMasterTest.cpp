#include "LinuxBridgeSocketMaster.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

TEST(LinuxBridgeSocketMasterTest, EverySocketGetsADeepReceiveQueue)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the forced queue size needs root";
    CLinuxBridgeSocketMaster Sockets(0);
    IFDetails_t Loopback;
    Loopback.Address = 0x7F000001;
    IPEndpoint_t Bind;
    Bind.Address = 0x7F000001;
    const int Socket = Sockets.GetUDPSocket(Loopback, Bind, ISocketMaster::e_Socket_Rx, nullptr);
    ASSERT_GE(Socket, 0);
    int Bytes = 0;
    socklen_t Length = sizeof(Bytes);
    ASSERT_EQ(0, getsockopt(Socket, SOL_SOCKET, SO_RCVBUF, &Bytes, &Length));
    EXPECT_GE(Bytes, CLinuxBridgeSocketMaster::c_ReceiveQueueBytes);
}
