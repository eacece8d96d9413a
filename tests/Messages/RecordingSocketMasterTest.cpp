/*
 * Checks CRecordingSocketMaster, which the other message tests send through. It hands out socket
 * numbers from 3 upward and records every socket request, send, loopback request, timeout and
 * deregistration. It can also fail socket requests or sends on demand, so callers' error paths can
 * be exercised.
 */
#include "ByteStrings.h"
#include "fakes/CRecordingSocketMaster.h"

#include <gtest/gtest.h>

TEST(RecordingSocketMasterTest, RecordsEveryCallAndFailsOnRequest)
{
    CRecordingSocketMaster SocketMaster;
    const IFDetails_t Wired{0xC000020A, 0xFFFFFF00};
    EXPECT_EQ(3, SocketMaster.GetUDPSocket(Wired, IPEndpoint_t{0xC000020A, 0}, ISocketMaster::e_Socket_Tx, nullptr));
    EXPECT_EQ(4, SocketMaster.GetUDPSocket(Wired, IPEndpoint_t{0xC000020A, 5190},
                                           ISocketMaster::e_Socket_Tx | ISocketMaster::e_Socket_Rx, nullptr));
    // After this, GetUDPSocket returns -1 but still records the request, which is why three
    // requests are listed.
    SocketMaster.FailSockets(true);
    EXPECT_EQ(-1, SocketMaster.GetUDPSocket(Wired, IPEndpoint_t{}, ISocketMaster::e_Socket_Rx, nullptr));
    ASSERT_EQ(3u, SocketMaster.SocketRequests().size());
    EXPECT_EQ(5190, SocketMaster.SocketRequests()[1].Bind.Port);
    // Roles keeps the bitwise OR of the role flags as they were passed, here Tx | Rx giving 3.
    EXPECT_EQ(3u, SocketMaster.SocketRequests()[1].Roles);

    Datagram_t Unmarked;
    Unmarked.Data = Bytes("00102900");
    // A datagram not marked Valid is refused, but the attempt is still recorded with bResult
    // false.
    EXPECT_FALSE(SocketMaster.SendTo(3, Unmarked));
    Unmarked.Valid = true;
    EXPECT_TRUE(SocketMaster.SendTo(3, Unmarked));
    // A send on socket -1 is refused and still recorded, making three sends.
    EXPECT_FALSE(SocketMaster.SendTo(-1, Unmarked));
    ASSERT_EQ(3u, SocketMaster.Sends().size());
    EXPECT_FALSE(SocketMaster.Sends()[0].bResult);
    EXPECT_TRUE(SocketMaster.Sends()[1].bResult);

    SocketMaster.ProcessSockets(1);
    EXPECT_TRUE(SocketMaster.SetTxLoopback(3));
    SocketMaster.Deregister(nullptr);
    EXPECT_EQ(std::vector<int>{1}, SocketMaster.ProcessTimeouts());
    EXPECT_EQ(std::vector<int>{3}, SocketMaster.LoopbackSockets());
    EXPECT_EQ(1u, SocketMaster.Deregistered().size());
}
