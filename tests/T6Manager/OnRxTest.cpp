/*
 * Feeds datagrams to OnRx and checks, per case, the ordered timeline of store, configuration
 * manager, shell and socket calls, the log, and the replies sent. The first four bytes are the
 * message id, little-endian, so 02102900 is 0x291002. Requests carry 0x2910xx ids and their
 * replies go out with the matching 0x2920xx ids. Check starts one manager and reuses it for a
 * whole list of cases. It clears the recordings before each case, so a case sees only its own
 * effects.
 */
#include "Messages/ByteStrings.h"
#include "T6ManagerFixture.h"

#include <gtest/gtest.h>

namespace
{

class OnRxTest : public T6ManagerFixture
{
protected:
    struct Reply_t
    {
        int Socket;
        IPEndpoint_t To;
        std::vector<uint8_t> Data;
    };

    struct Case_t
    {
        const char* Name;
        std::vector<uint8_t> Datagram;
        // Store, configuration manager, shell and sends, in order.
        std::vector<std::string> Effects;
        std::vector<Reply_t> Replies;
        std::vector<std::string> Log;
    };

    // Receive must return true for every case here, including ignored and malformed ones. Only a
    // datagram too short to hold an id is refused.
    void Check(const std::vector<Case_t>& Cases)
    {
        Start();
        for (const Case_t& Case : Cases)
        {
            SCOPED_TRACE(Case.Name);
            Forget();
            EXPECT_TRUE(Receive(Case.Datagram));
            EXPECT_EQ(Case.Effects, Timeline);
            EXPECT_EQ(Case.Log, Log.Texts());
            ASSERT_EQ(Case.Replies.size(), Sockets.Sent.size());
            for (size_t i = 0; i < Case.Replies.size(); ++i)
            {
                EXPECT_EQ(Case.Replies[i].Socket, Sockets.Sent[i].Socket);
                EXPECT_EQ(Case.Replies[i].To, Sockets.Sent[i].Datagram.To);
                EXPECT_TRUE(Sockets.Sent[i].Datagram.Valid);
                EXPECT_EQ(Hex(Case.Replies[i].Data), Hex(Sockets.Sent[i].Datagram.Data));
            }
        }
    }
};

TEST_F(OnRxTest, SerialNumberRequestsAreAnsweredToTheSender)
{
    const std::string Requested = "Serial Number Requested";
    // Types 1, 2 and 4 map to objects 0x28000008, 0x28000009 and 0x2800000f. The reply echoes the
    // type, then the eight serial bytes, and goes back to the sender, c_Display. Any other type
    // reads and sends nothing, including 0 and 0x102 from bytes 02010000; so does an extra
    // trailing byte. The request is still logged in every case.
    Check({
        {"TLA",
         Bytes("02102900 02000000"),
         {"Read 0x28000009[0]", "send 0x292000"},
         {{c_CtrlSocket, c_Display, Bytes("00202900 02000000 3033353132333435")}},
         {Requested}},
        {"type 1",
         Bytes("02102900 01000000"),
         {"Read 0x28000008[0]", "send 0x292000"},
         {{c_CtrlSocket, c_Display, Bytes("00202900 01000000 3131313131313131")}},
         {Requested}},
        {"PSU",
         Bytes("02102900 04000000"),
         {"Read 0x2800000f[0]", "send 0x292000"},
         {{c_CtrlSocket, c_Display, Bytes("00202900 04000000 3232323232323232")}},
         {Requested}},
        {"type 0", Bytes("02102900 00000000"), {}, {}, {Requested}},
        {"id only is type 0", Bytes("02102900"), {}, {}, {Requested}},
        {"type 3", Bytes("02102900 03000000"), {}, {}, {Requested}},
        {"type 258", Bytes("02102900 02010000"), {}, {}, {Requested}},
        {"too long", Bytes("02102900 02000000 00"), {}, {}, {Requested}},
    });
}

TEST_F(OnRxTest, SetSerialNumberWritesFlushesAndChecksTheWifi)
{
    const std::string Set = "Serial Number Set";
    // Type 0 writes nothing but still flushes and checks the configuration. Type 3 and an
    // oversized datagram do nothing past the log line.
    Check({
        {"TLA",
         Bytes("01102900 02000000 3034363938373635"),
         {"Write 0x28000009[0] 3034363938373635", "Process", "CheckConfig(false)"},
         {},
         {Set}},
        {"PSU",
         Bytes("01102900 04000000 3939393939393939"),
         {"Write 0x2800000f[0] 3939393939393939", "Process", "CheckConfig(false)"},
         {},
         {Set}},
        {"type 1",
         Bytes("01102900 01000000 3838383838383838"),
         {"Write 0x28000008[0] 3838383838383838", "Process", "CheckConfig(false)"},
         {},
         {Set}},
        {"type 0", Bytes("01102900 00000000 3838383838383838"), {"Process", "CheckConfig(false)"}, {}, {Set}},
        {"type 3", Bytes("01102900 03000000 3838383838383838"), {}, {}, {Set}},
        {"too long", Bytes("01102900 02000000 3838383838383838 00"), {}, {}, {Set}},
    });
}

TEST_F(OnRxTest, MacAddressRequestsAreAnsweredToTheDataEndpoint)
{
    // MAC replies carry the type, the six address bytes and two zero bytes. They go to the data
    // endpoint rather than the sender, and nothing is logged.
    Check({
        {"MAC 1",
         Bytes("03102900 01000000"),
         {"Read 0x2800000d[0]", "send 0x292001"},
         {{c_CtrlSocket, c_Data, Bytes("01202900 01000000 001A2B3C4D5E 0000")}},
         {}},
        {"MAC 2",
         Bytes("03102900 02000000"),
         {"Read 0x2800000e[0]", "send 0x292001"},
         {{c_CtrlSocket, c_Data, Bytes("01202900 02000000 001A2B3C4D5F 0000")}},
         {}},
        {"type 0", Bytes("03102900 00000000"), {}, {}, {}},
        {"type 3", Bytes("03102900 03000000"), {}, {}, {}},
        {"too long", Bytes("03102900 01000000 00"), {}, {}, {}},
    });
}

TEST_F(OnRxTest, FailedIdentityReadsAnswerWithZeroBytes)
{
    // With these reads failing, the replies keep their full length, with the field filled with
    // zeros.
    Store.FailReads = {ManagerDataStore::c_Object_TLASerial, ManagerDataStore::c_Object_MACType1};
    Check({
        {"serial",
         Bytes("02102900 02000000"),
         {"Read 0x28000009[0] failed", "send 0x292000"},
         {{c_CtrlSocket, c_Display, Bytes("00202900 02000000 0000000000000000")}},
         {"Serial Number Requested"}},
        {"MAC",
         Bytes("03102900 01000000"),
         {"Read 0x2800000d[0] failed", "send 0x292001"},
         {{c_CtrlSocket, c_Data, Bytes("01202900 01000000 000000000000 0000")}},
         {}},
    });
}

TEST_F(OnRxTest, IdOnlyCommandsRunTheirActions)
{
    const std::string Reconfigure = "Reconfigure(Tdcdvwl_Hjgsrvxp, Rjopxk_Wqqcpbqgg, false)";
    const std::string Ff8 = " ffffffffffffffff";
    const std::string Ff6 = " ffffffffffff";
    // Factory reset reconfigures before restoring defaults. The pre-end-of-line reset restores
    // defaults first, then overwrites the PSU and TLA serials with eight 0xFF bytes and both MACs
    // with six. It then flushes and reconfigures last.
    Check({
        {"reboot", Bytes("05102900"), {"run reboot"}, {}, {}},
        {"reboot with trailing bytes", Bytes("05102900 01020304"), {"run reboot"}, {}, {}},
        {"factory reset", Bytes("06102900"), {Reconfigure, "RestoreDefaults"}, {}, {"Rx Reset To Factory"}},
        {"pre end of line reset",
         Bytes("07102900"),
         {"RestoreDefaults", "Write 0x2800000f[0]" + Ff8, "Write 0x28000009[0]" + Ff8, "Write 0x2800000d[0]" + Ff6,
          "Write 0x2800000e[0]" + Ff6, "Process", Reconfigure},
         {},
         {"Rx Reset To Pre-End Of Line"}},
        {"telnet start", Bytes("0A102900"), {"run /etc/init.d/T6Telnet start"}, {}, {}},
        {"telnet stop", Bytes("0B102900 00"), {"run /etc/init.d/T6Telnet stop"}, {}, {}},
        {"mode request",
         Bytes("0D102900"),
         {"send 0x292003"},
         {{c_CtrlSocket, c_Data, Bytes("03202900 00000000")}},
         {}},
    });
}

TEST_F(OnRxTest, PreEndOfLineResetKeepsSerialOfTypeOne)
{
    Start();
    Receive(Bytes("07102900"));
    // The type 1 serial is not among the overwritten objects, so it keeps its fixture value.
    EXPECT_EQ(Text("11111111"), Store.Objects[ManagerDataStore::c_Object_SerialType1]);
    EXPECT_EQ(std::vector<uint8_t>(8, 0xFF), Store.Objects[ManagerDataStore::c_Object_TLASerial]);
}

TEST_F(OnRxTest, ReadDataStoreAnswersOneElement)
{
    // The reply holds the id, object, index, a four-byte length and the element. Object 0x28000020
    // has three four-byte elements, so index 2 gives bytes 9 to 12, and index 3 fails without a
    // reply. An unknown object is never read, and a missing index is read as 0.
    Check({
        {"LAN settings",
         Bytes("08102900 11000028 00000000"),
         {"Read 0x28000011[0]", "send 0x292002"},
         {{c_CtrlSocket, c_Data, Bytes("02202900 11000028 00000000 08000000 C000020A FFFFFF00")}},
         {}},
        {"last element",
         Bytes("08102900 20000028 02000000"),
         {"Read 0x28000020[2]", "send 0x292002"},
         {{c_CtrlSocket, c_Data, Bytes("02202900 20000028 02000000 04000000 090A0B0C")}},
         {}},
        {"trailing bytes ignored",
         Bytes("08102900 20000028 01000000 DEADBEEF"),
         {"Read 0x28000020[1]", "send 0x292002"},
         {{c_CtrlSocket, c_Data, Bytes("02202900 20000028 01000000 04000000 05060708")}},
         {}},
        {"missing index reads 0",
         Bytes("08102900 20000028"),
         {"Read 0x28000020[0]", "send 0x292002"},
         {{c_CtrlSocket, c_Data, Bytes("02202900 20000028 00000000 04000000 01020304")}},
         {}},
        {"index out of range", Bytes("08102900 20000028 03000000"), {"Read 0x28000020[3] failed"}, {}, {}},
        {"unknown object", Bytes("08102900 99000028 00000000"), {}, {}, {}},
        {"id only", Bytes("08102900"), {}, {}, {}},
    });
}

TEST_F(OnRxTest, ReadDataStoreFailureSendsNothing)
{
    // A failing read here sends nothing, unlike the identity requests, which answer with zeros.
    Store.FailReads = {ManagerDataStore::c_Object_LanSettings};
    Check({{"failing read", Bytes("08102900 11000028 00000000"), {"Read 0x28000011[0] failed"}, {}, {}}});
}

TEST_F(OnRxTest, WriteDataStoreWritesOnlyWholeElements)
{
    // The declared length must equal both the element size and the bytes carried, or nothing is
    // written. A LAN settings write adds a network check after the flush. An out-of-range index
    // still attempts the write and then flushes.
    Check({
        {"element",
         Bytes("09102900 20000028 01000000 04000000 AABBCCDD"),
         {"Write 0x28000020[1] aabbccdd", "Process"},
         {},
         {}},
        {"LAN settings",
         Bytes("09102900 11000028 00000000 08000000 C0000214 FFFF0000"),
         {"Write 0x28000011[0] c0000214ffff0000", "Process", "CheckNetwork(false)"},
         {},
         {}},
        {"length not the element size", Bytes("09102900 20000028 00000000 02000000 AABB"), {}, {}, {}},
        {"length not the data carried", Bytes("09102900 20000028 00000000 04000000 AABBCC"), {}, {}, {}},
        {"LAN length not the element size", Bytes("09102900 11000028 00000000 04000000 C0000214"), {}, {}, {}},
        {"header cut short", Bytes("09102900 20000028 00000000"), {}, {}, {}},
        {"index out of range",
         Bytes("09102900 20000028 03000000 04000000 AABBCCDD"),
         {"Write 0x28000020[3] aabbccdd failed", "Process"},
         {},
         {}},
    });
}

TEST_F(OnRxTest, UnknownIdsAreIgnored)
{
    // None of these ids is a handled command, so none causes an effect, log line or reply.
    Check({
        {"unused 0x291004", Bytes("04102900"), {}, {}, {}},
        {"a reply", Bytes("00202900 02000000 3033353132333435"), {}, {}, {}},
        {"an announcement", Bytes("00000000") + Zeros(32), {}, {}, {}},
        {"status", Bytes("04000000 00000000 01000000 0A000000"), {}, {}, {}},
        {"all ones", Bytes("FFFFFFFF"), {}, {}, {}},
        {"big-endian id", Bytes("00291002 02000000"), {}, {}, {}},
    });
}

TEST_F(OnRxTest, DatagramWithoutIdIsRefusedAndChangesNothing)
{
    Start();
    // Up to three bytes cannot hold an id, so OnRx returns false and leaves no trace.
    for (const char* Payload : {"", "02", "0210", "021029"})
    {
        SCOPED_TRACE(Payload);
        EXPECT_FALSE(Receive(Bytes(Payload)));
    }
    EXPECT_TRUE(Timeline.empty());
    EXPECT_TRUE(Log.Lines.empty());
    EXPECT_TRUE(Sockets.Sent.empty());
}

TEST_F(OnRxTest, DiagnosticsFollowTheVerbosity)
{
    struct Output_t
    {
        int Verbose;
        std::vector<uint8_t> Datagram;
        std::string Output;
    };
    // At verbosity 2, each message prints its id and name. Verbosity 1 prints only the
    // invalid-message line. Verbosity 6 adds a receipt line, printed even when no id can be read.
    const Output_t Cases[] = {
        {0, Bytes("02102900 02000000"), ""},
        {1, Bytes("02102900 02000000"), ""},
        {2, Bytes("02102900 02000000"), "Rx Msg 0x291002\nReq Serial No\n"},
        {2, Bytes("01102900 02000000 3131313131313131"), "Rx Msg 0x291001\nSet Serial\n"},
        {1, Bytes("01102900 05000000 3131313131313131"), "Message is not valid\n"},
        {2, Bytes("01102900 05000000"), "Rx Msg 0x291001\nSet Serial\nMessage is not valid\n"},
        {6, Bytes("05102900"), "Msg Received...\nRx Msg 0x291005\n"},
        {6, Bytes("0510"), "Msg Received...\n"},
    };
    for (const Output_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Verbose);
        Options.Verbose = Case.Verbose;
        Start();
        testing::internal::CaptureStdout();
        Receive(Case.Datagram);
        EXPECT_EQ(Case.Output, testing::internal::GetCapturedStdout());
    }
}

} // namespace
