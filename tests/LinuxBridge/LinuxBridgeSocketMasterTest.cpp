/*
 * Checks that UDP sockets obtained from CLinuxBridgeSocketMaster get a deep receive queue only
 * when a receive role is requested. Roles may come in one request or across several. The kernel's
 * reported SO_RCVBUF is read back through getsockopt.
 */
#include "LinuxBridgeSocketMaster.h"

#include <gtest/gtest.h>

#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace
{
int ReceiveQueue(int Socket)
{
    int Bytes = 0;
    socklen_t Length = sizeof(Bytes);
    EXPECT_EQ(0, getsockopt(Socket, SOL_SOCKET, SO_RCVBUF, &Bytes, &Length));
    return Bytes;
}
} // namespace

TEST(LinuxBridgeSocketMasterTest, OnlySocketsThatAreReadGetADeepReceiveQueue)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the forced queue size needs root";
    const uint32_t Tx = ISocketMaster::e_Socket_Tx;
    const uint32_t Rx = ISocketMaster::e_Socket_Rx;
    const struct
    {
        const char* Name;
        std::vector<uint32_t> Requests;
        bool bDeep;
    } Cases[] = {
        {"receiving", {Rx}, true},
        {"sending only", {Tx, Tx}, false},
        {"sending, then receiving too", {Tx, Rx}, true},
        {"both at once", {Tx | Rx}, true},
    };
    CLinuxBridgeSocketMaster Sockets(0);
    IFDetails_t Loopback;
    Loopback.Address = 0x7F000001;
    uint16_t Port = 47100;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        IPEndpoint_t Bind;
        Bind.Address = 0x7F000001;
        // Each case binds a new port so its requests do not meet an earlier case's socket.
        Bind.Port = Port++;
        int Socket = -1;
        for (uint32_t Roles : Case.Requests)
            Socket = Sockets.GetUDPSocket(Loopback, Bind, Roles, nullptr);
        ASSERT_GE(Socket, 0);
        if (Case.bDeep)
            EXPECT_GE(ReceiveQueue(Socket), CLinuxBridgeSocketMaster::c_ReceiveQueueBytes);
        else
            EXPECT_LE(ReceiveQueue(Socket), 2 * CLinuxBridgeSocketMaster::c_SendOnlyQueueBytes);
    }
}
