/*
 * Checks the path from a typed message to the socket layer. SendKelvaraMessage turns a message
 * into a datagram for the given endpoint and hands it to the socket master. CRecordingSocketMaster
 * records each send's socket, validity flag, destination and bytes, so they can be inspected
 * afterwards. A message goes out only when it is marked valid and its body passes its own checks;
 * otherwise nothing reaches the socket master and the call returns false. A failure injected into
 * the socket master shows up as a false return, while the attempt is still recorded.
 */
#include "ByteStrings.h"
#include "fakes/CRecordingSocketMaster.h"
#include "KelvaraMessages.h"

#include <gtest/gtest.h>

namespace
{
const IPEndpoint_t c_Announcements{0xE0000001, 5800};
} // namespace

TEST(KelvaraDatagramTest, ValidMessageIsSentWholeToItsDestination)
{
    CRecordingSocketMaster SocketMaster;
    CKelvaraMsg<T6KelvaraHeard> Heard;
    Heard.SetValid(true);
    // The datagram carries the message's raw bytes, and this message is only its four id bytes, so
    // exactly four bytes go out.
    EXPECT_TRUE(SendKelvaraMessage(SocketMaster, 7, Heard, c_Announcements));

    ASSERT_EQ(1u, SocketMaster.Sends().size());
    const auto& Send = SocketMaster.Sends()[0];
    EXPECT_EQ(7, Send.Socket);
    EXPECT_TRUE(Send.Datagram.Valid);
    EXPECT_EQ(c_Announcements, Send.Datagram.To);
    EXPECT_EQ("00 10 29 00", Hex(Send.Datagram.Data));
}

TEST(KelvaraDatagramTest, MessageThatIsNotValidIsNeverSent)
{
    CRecordingSocketMaster SocketMaster;

    CKelvaraMsg<T6SerialNumberResponse> Unmarked;
    Unmarked.Body().SetSerialType(2);
    EXPECT_FALSE(SendKelvaraMessage(SocketMaster, 3, Unmarked, c_Announcements));

    // Marked valid yet still refused: the body holds serial type 3 where the unmarked case above
    // holds 2, so the body's contents are checked as well as the flag.
    CKelvaraMsg<T6SerialNumberResponse> BadField;
    BadField.Body().SetSerialType(3);
    BadField.SetValid(true);
    EXPECT_FALSE(SendKelvaraMessage(SocketMaster, 3, BadField, c_Announcements));

    // A variable UnitInfoV2 message left at its default contents is refused even when marked
    // valid, so the flag does not stand in for a well-formed body.
    CKelvaraVariableMessage<UnitInfoV2> Unfinished;
    Unfinished.SetValid(true);
    EXPECT_FALSE(SendKelvaraMessage(SocketMaster, 3, Unfinished, c_Announcements));

    EXPECT_TRUE(SocketMaster.Sends().empty());
    // MakeKelvaraDatagram applies the same checks by itself and returns a datagram whose Valid
    // flag is false, which the socket master would then decline to send.
    EXPECT_FALSE(MakeKelvaraDatagram(BadField, c_Announcements).Valid);
}

TEST(KelvaraDatagramTest, FailedSendIsReported)
{
    CRecordingSocketMaster SocketMaster;
    // Only the second send fails, counting from one, so the first and third calls around it
    // succeed.
    SocketMaster.FailSendNumber(2);
    CKelvaraMsg<T6ModeReply_t> Reply;
    Reply.Body().SetMode(1);
    Reply.SetValid(true);
    const IPEndpoint_t DataEndpoint{0xE8000100, 5190};

    EXPECT_TRUE(SendKelvaraMessage(SocketMaster, 4, Reply, DataEndpoint));
    EXPECT_FALSE(SendKelvaraMessage(SocketMaster, 4, Reply, DataEndpoint));
    EXPECT_TRUE(SendKelvaraMessage(SocketMaster, 4, Reply, DataEndpoint));
    // The failed attempt is recorded like the others, which is why all three sends are listed.
    ASSERT_EQ(3u, SocketMaster.Sends().size());
    EXPECT_EQ("03 20 29 00 01 00 00 00", Hex(SocketMaster.Sends()[1].Datagram.Data));
}

TEST(KelvaraDatagramTest, VariableMessageIsSentAtItsCurrentSize)
{
    CRecordingSocketMaster SocketMaster;
    CKelvaraVariableMessage<T6DataStoreResponse> Response;
    const auto Serial = Bytes("3132333435363738");
    T6DataStoreResponse::Fill(Response, 0x28000009, 0, Serial.data(), 8);
    Response.SetValid(true);
    EXPECT_TRUE(SendKelvaraMessage(SocketMaster, 5, Response, IPEndpoint_t{0xE8000100, 5190}));
    ASSERT_EQ(1u, SocketMaster.Sends().size());
    // Only the bytes written so far go out: the 4-byte id, three 4-byte words (object id, index,
    // length 8) and 8 data bytes make 24 bytes.
    EXPECT_EQ(Hex(Bytes("02202900 09000028 00000000 08000000 3132333435363738")),
              Hex(SocketMaster.Sends()[0].Datagram.Data));
}
