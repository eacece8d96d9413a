/*
 * Drives the t6ctl tool end to end against a scripted module. ToolFixture's Run executes a command
 * line, its fake network passes every sent datagram to m_OnSend, and its fake clock and console
 * record timing, prompts and output. AnswerLikeTheManager installs a hook that decodes each
 * request and queues the reply the module would give, reading and writing m_Store so that a write
 * can be read back. The fields below the hook let a test make the module silent, forgetful, slow,
 * mismatched or answering from another address before it calls Run.
 */
#include "ToolFixture.h"

#include "ManagerDataStore.h"

using namespace T6Ctl;
using namespace T6CtlTest;

namespace
{
class ToolRequestTest : public ToolFixture
{
protected:
    // A module that answers as the manager does, from a small store.
    void AnswerLikeTheManager()
    {
        // The LAN object holds four address bytes followed by four netmask bytes, in the order the
        // lan get rows print them.
        m_Store[ManagerDataStore::c_Object_TLASerial] = {'0', '3', '9', '1', '2', '3', '4', '5'};
        m_Store[ManagerDataStore::c_Object_MACType1] = {0, 0xC0, 0xFF, 0xEE, 0, 1};
        m_Store[ManagerDataStore::c_Object_LanSettings] = {192, 0, 2, 50, 255, 255, 255, 0};
        // The tool has no name for this object, which the store read row prints as null, and it
        // holds the single byte 6.
        m_Store[0x20000001] = {6};
        // Runs for each datagram the tool sends. Replies are queued with m_Network.At for
        // m_ReplyDelayMs after the current fake time, so they are not delivered during the send.
        m_Network.m_OnSend = [this](const Datagram_t& Sent)
        {
            // With m_bAnswering false nothing is answered and no write is stored, which is how a
            // module that has left the network is simulated.
            if (!m_bAnswering)
                return;
            const uint32_t Id = IdOf(Sent);
            const uint64_t At = m_Clock.m_Now + m_ReplyDelayMs;
            if (Id == c_MsgId_T6SerialNumberRequest)
            {
                const CKelvaraMsg<T6SerialNumberRequest> Request(Sent);
                CKelvaraMsg<T6SerialNumberResponse> Reply;
                // The reply carries the requested type plus m_SerialTypeSkew, so a skew of 2
                // answers type 4 to a request for type 2.
                Reply.Body().SetSerialType(Request.Body().GetSerialType() + m_SerialTypeSkew);
                T6SerialNumberResponse::SerialNumber_t Serial{};
                const auto& Stored = m_Store[ManagerDataStore::c_Object_TLASerial];
                // The stored bytes fill the serial array from the front, and any remaining bytes
                // stay zero from the value-initialisation above.
                std::copy(Stored.begin(), Stored.end(), Serial.begin());
                Reply.Body().SetSerialNumber(Serial);
                m_Network.At(At, c_ToolRequests, Bytes(Reply), c_ModuleControl);
            }
            else if (Id == c_MsgId_T6SetSerialNumber && m_bStoring)
            {
                const CKelvaraMsg<T6SetSerialNumber> Command(Sent);
                const auto Serial = Command.Body().GetSerialNumber();
                // A set only changes what later reads return while m_bStoring is set; when it is
                // cleared, every read-back shows the old value.
                m_Store[ManagerDataStore::c_Object_TLASerial].assign(Serial.begin(), Serial.end());
            }
            else if (Id == c_MsgId_T6ReadDataStore)
            {
                const CKelvaraVariableMessage<T6ReadDataStore> Request(Sent);
                uint32_t Object = 0;
                Request.ReadU32(T6ReadDataStore::c_ObjectIdOffset, Object);
                // std::map::operator[] inserts an empty entry for an object that was never stored,
                // so reading it answers with no data bytes.
                const auto& Data = m_Store[Object];
                T6DataStoreResponse::Message_t Reply;
                T6DataStoreResponse::Fill(Reply, Object, 0, Data.data(), static_cast<uint32_t>(Data.size()));
                // The reply claims m_ReplyFrom as its source, so a test can make it look like
                // another module's answer.
                m_Network.At(At, c_ModuleDataEndpoint, Bytes(Reply), {m_ReplyFrom, 5190});
            }
            else if (Id == c_MsgId_T6WriteDataStore && m_bStoring)
            {
                const T6WriteDataStore::Message_t Command(Sent);
                uint32_t Object = 0;
                Command.ReadU32(T6WriteDataStore::c_ObjectIdOffset, Object);
                // The data starts 16 bytes in, after the four 32-bit words whose layout
                // ChangesAreConfirmedSentAndReadBack checks.
                m_Store[Object].assign(Sent.Data.begin() + 16, Sent.Data.end());
            }
            else if (Id == c_MsgId_T6MACAddressRequest)
            {
                CKelvaraMsg<T6MACAddressResponse> Reply;
                // Whatever type is asked for, the answer is type 1 with the MACType1 object.
                Reply.Body().SetMacType(1);
                T6MACAddressResponse::MacAddress_t Mac{};
                const auto& Stored = m_Store[ManagerDataStore::c_Object_MACType1];
                std::copy(Stored.begin(), Stored.end(), Mac.begin());
                Reply.Body().SetMacAddress(Mac);
                m_Network.At(At, c_ModuleDataEndpoint, Bytes(Reply), c_ModuleControl);
            }
            else if (Id == c_MsgId_T6ModeRequest)
            {
                CKelvaraMsg<T6ModeReply_t> Reply;
                Reply.Body().SetMode(m_Mode);
                m_Network.At(At, c_ModuleDataEndpoint, Bytes(Reply), c_ModuleControl);
            }
        };
    }

    // Maps each object id to its raw bytes. The hook reads and writes it, and tests inspect it
    // after a change.
    std::map<uint32_t, std::vector<uint8_t>> m_Store;
    bool m_bAnswering = true;
    bool m_bStoring = true;
    uint64_t m_ReplyDelayMs = 200;
    uint32_t m_SerialTypeSkew = 0;
    uint32_t m_ReplyFrom = c_Module;
    uint32_t m_Mode = 0;
};

TEST_F(ToolRequestTest, QueriesPrintWhatTheModuleAnswers)
{
    AnswerLikeTheManager();
    const struct
    {
        std::vector<std::string> Arguments;
        std::string Expected;
    } Rows[] = {
        {{"serial", "get", "tla"}, "03912345\n"},
        {{"serial", "get", "2", "--json"}, "{\"type\":2,\"serial\":\"03912345\",\"hex\":\"3033393132333435\"}\n"},
        {{"mac", "get", "1", "--json"}, "{\"type\":1,\"mac\":\"00:c0:ff:ee:00:01\"}\n"},
        {{"lan", "get"}, "static 192.0.2.50 netmask 255.255.255.0\n"},
        {{"lan", "get", "--json"}, "{\"proto\":\"static\",\"address\":\"192.0.2.50\",\"netmask\":\"255.255.255.0\"}\n"},
        {{"store", "read", "0x20000001", "--json"},
         "{\"object\":\"0x20000001\",\"name\":null,\"index\":0,\"data\":\"06\"}\n"},
        {{"mode", "get", "--json"}, "{\"mode\":0}\n"},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Arguments[0] + " " + Row.Arguments[1]);
        // Output is cleared for each row so that a row compares only its own line. Errors build up
        // and are checked once after the loop.
        m_Console.m_Out.str("");
        std::vector<std::string> Arguments = Row.Arguments;
        // -m goes after the sub-command here and before it in other tests, so both positions must
        // parse.
        Arguments.insert(Arguments.end(), {"-m", "192.0.2.1"});
        EXPECT_EQ(c_Exit_Success, Run(Arguments)) << Err();
        EXPECT_EQ(Row.Expected, Out());
    }
    EXPECT_EQ("", Err());
}

TEST_F(ToolRequestTest, ErasedValuesReadAsNotSet)
{
    AnswerLikeTheManager();
    // All-ones bytes read as unset: serial and MAC print "not set", LAN prints dhcp, and JSON
    // gives a null serial while still showing the raw hex.
    m_Store[ManagerDataStore::c_Object_TLASerial] = std::vector<uint8_t>(8, 0xFF);
    m_Store[ManagerDataStore::c_Object_MACType1] = std::vector<uint8_t>(6, 0xFF);
    m_Store[ManagerDataStore::c_Object_LanSettings] = std::vector<uint8_t>(8, 0xFF);
    EXPECT_EQ(c_Exit_Success, Run({"-m", "192.0.2.1", "serial", "get", "2"}));
    EXPECT_EQ(c_Exit_Success, Run({"-m", "192.0.2.1", "mac", "get", "1"}));
    EXPECT_EQ(c_Exit_Success, Run({"-m", "192.0.2.1", "lan", "get"}));
    EXPECT_EQ(c_Exit_Success, Run({"-m", "192.0.2.1", "serial", "get", "2", "--json"}));
    EXPECT_EQ("not set\nnot set\ndhcp\n{\"type\":2,\"serial\":null,\"hex\":\"ffffffffffffffff\"}\n", Out());
}

TEST_F(ToolRequestTest, AnswersThatAreNotTheOneAskedForAreIgnoredUntilTheTimeout)
{
    AnswerLikeTheManager();
    m_SerialTypeSkew = 2; // answers type 4 to a request for type 2
    const uint64_t Started = m_Clock.m_Now;
    // -t 2 sets a 2 s deadline in fake time. The elapsed check below shows that the mismatched
    // answer did not end the wait early.
    EXPECT_EQ(c_Exit_Timeout, Run({"-m", "192.0.2.1", "serial", "get", "2", "-t", "2"}));
    EXPECT_EQ("", Out());
    EXPECT_NE(std::string::npos, Err().find("did not answer with the TLA serial number in time")) << Err();
    EXPECT_GE(m_Clock.m_Now - Started, 2000u);
    // Asked again every second while waiting.
    EXPECT_GE(SentWithId(c_MsgId_T6SerialNumberRequest).size(), 2u);

    // A data-store reply from another module is not this module's answer.
    m_ReplyFrom = 0xC0000203;
    // m_ReplyFrom now names another address, so the LAN read's reply does not count and the tool
    // times out.
    m_Console.m_Err.str("");
    EXPECT_EQ(c_Exit_Timeout, Run({"-m", "192.0.2.1", "lan", "get", "-t", "1"}));
    EXPECT_NE(std::string::npos, Err().find("t6ctl: module 192.0.2.1 did not answer")) << Err();
}

TEST_F(ToolRequestTest, ChangesAreConfirmedSentAndReadBack)
{
    AnswerLikeTheManager();
    // The prompt goes to the error stream and reads one input line, which leaves standard output
    // for the result.
    m_Console.m_Input = {"yes"};
    EXPECT_EQ(c_Exit_Success, Run({"-m", "192.0.2.1", "serial", "set", "2", "04912345"})) << Err();
    EXPECT_EQ("Set the TLA serial number of module 192.0.2.1 to 04912345? [y/N] ", Err());
    EXPECT_EQ("TLA serial number set to 04912345 (read back)\n", Out());
    const auto Sets = SentWithId(c_MsgId_T6SetSerialNumber);
    ASSERT_EQ(1u, Sets.size());
    EXPECT_EQ(c_ModuleControl, Sets[0].To);
    EXPECT_EQ(16u, Sets[0].Data.size());

    m_Console.m_Out.str("");
    // dhcp is written as eight zero bytes, and --yes skips the prompt.
    EXPECT_EQ(c_Exit_Success, Run({"-m", "192.0.2.1", "--yes", "lan", "set", "dhcp", "--json"})) << Err();
    EXPECT_EQ("{\"proto\":\"dhcp\",\"verified\":true}\n", Out());
    EXPECT_EQ(std::vector<uint8_t>(8, 0), m_Store[ManagerDataStore::c_Object_LanSettings]);

    m_Console.m_Out.str("");
    EXPECT_EQ(c_Exit_Success, Run({"-m", "192.0.2.1", "-y", "store", "write", "0x28000064", "0", "01020304"}));
    EXPECT_EQ("written and read back: 01020304\n", Out());
    const auto Writes = SentWithId(c_MsgId_T6WriteDataStore);
    // The first write came from lan set dhcp, so the store write is Writes[1].
    ASSERT_EQ(2u, Writes.size());
    // Object 0x28000064 sits little-endian in bytes 4 to 7, index 0 in bytes 8 to 11, the data
    // length 4 in bytes 12 to 15, and the data itself from byte 16.
    EXPECT_EQ(
        std::vector<uint8_t>({0x09, 0x10, 0x29, 0x00, 0x64, 0x00, 0x00, 0x28, 0, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4}),
        Writes[1].Data);
}

TEST_F(ToolRequestTest, AChangeTheModuleDidNotKeepFailsWithStatus1)
{
    AnswerLikeTheManager();
    // Writes are now ignored, so each read-back returns the seeded values and the change fails.
    m_bStoring = false;
    EXPECT_EQ(c_Exit_Failed, Run({"-m", "192.0.2.1", "--yes", "serial", "set", "2", "04912345"}));
    EXPECT_EQ("", Out());
    EXPECT_EQ("t6ctl: module 192.0.2.1 still reports 03912345 after the write; it did not store the serial number\n",
              Err());
    m_Console.m_Err.str("");
    EXPECT_EQ(c_Exit_Failed, Run({"-m", "192.0.2.1", "--yes", "reset", "pre-eol"}));
    // The hex still held is the seeded serial 03912345, the same hex the JSON query row shows.
    EXPECT_NE(std::string::npos, Err().find("object 0x28000009 holds 3033393132333435 after the reset")) << Err();
}

TEST_F(ToolRequestTest, DeclinedOrUnansweredConfirmationSendsNothing)
{
    AnswerLikeTheManager();
    // No input, "n", an empty line and a near miss of "yes" are all refused with usage status.
    for (const auto& Input : std::vector<std::vector<std::string>>{{}, {"n"}, {""}, {"yess"}})
    {
        m_Console.m_Input = Input;
        EXPECT_EQ(c_Exit_Usage, Run({"-m", "192.0.2.1", "reboot"}));
        EXPECT_EQ(c_Exit_Usage, Run({"-m", "192.0.2.1", "reset", "factory"}));
        EXPECT_EQ(c_Exit_Usage, Run({"-m", "192.0.2.1", "store", "write", "TLASerial", "3030303030303030"}));
    }
    // Twelve refused runs sent nothing, so the confirmation comes before any traffic.
    EXPECT_TRUE(m_Network.Sent().empty());
    EXPECT_NE(std::string::npos, Err().find("not confirmed, nothing was sent; give --yes")) << Err();
}

TEST_F(ToolRequestTest, IdOnlyCommandsGoToTheModulesControlPort)
{
    const struct
    {
        std::vector<std::string> Arguments;
        uint32_t Id;
    } Rows[] = {
        {{"telnet", "start"}, c_MsgId_T6TelnetStart},
        {{"telnet", "stop"}, c_MsgId_T6TelnetStop},
        {{"reboot", "--yes"}, c_MsgId_T6Reboot},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Arguments[0]);
        m_Network.ClearCalls();
        std::vector<std::string> Arguments = Row.Arguments;
        Arguments.insert(Arguments.end(), {"-m", "192.0.2.1"});
        EXPECT_EQ(c_Exit_Success, Run(Arguments));
        const auto Sent = SentWithId(Row.Id);
        ASSERT_EQ(1u, Sent.size());
        // The datagram is four bytes, the size of one 32-bit id, so these commands carry no body.
        EXPECT_EQ(4u, Sent[0].Data.size());
        EXPECT_EQ(c_ModuleControl, Sent[0].To);
    }
}

TEST_F(ToolRequestTest, ModeSetWaitsForTheRestartAndReadsTheModeBack)
{
    AnswerLikeTheManager();
    // Announcing until the mode is set, silent for 5 s while it restarts,
    // then back in mode 1.
    m_bAnswering = false;
    // The original hook is captured and still called for every datagram. It stays silent until
    // this wrapper sees the mode set and turns answering on.
    m_Network.m_OnSend = [this, Answer = m_Network.m_OnSend](const Datagram_t& Sent)
    {
        if (IdOf(Sent) == c_MsgId_T6ModeSet)
        {
            const uint64_t Now = m_Clock.m_Now;
            // Announcements resume 5 s after the mode set and repeat each second until 19 s after
            // it, fifteen in all.
            for (uint64_t At = Now + 5000; At < Now + 20000; At += 1000)
                m_Network.At(At, c_AnnouncementEndpoint, ModuleServiceInfo(), c_ModuleTx);
            m_Mode = 1;
            m_bAnswering = true;
        }
        Answer(Sent);
    };
    EXPECT_EQ(c_Exit_Success, Run({"-m", "192.0.2.1", "mode", "set", "1", "--yes", "--json"})) << Err();
    EXPECT_EQ("{\"mode\":1,\"verified\":true}\n", Out());

    // A module that keeps announcing never restarted; one that went silent
    // did not come back.
    m_Console.m_Out.str("");
    EXPECT_EQ(c_Exit_Timeout, Run({"-m", "192.0.2.1", "mode", "set", "0", "--yes", "--wait", "4"}));
    EXPECT_NE(std::string::npos, Err().find("mode 0 sent, but module 192.0.2.1 did not restart in time")) << Err();
    // Moves past every announcement still due (the last is 19 s after a mode set) and drops the
    // hook, so the module stays silent.
    m_Clock.m_Now += 30000;
    m_Network.m_OnSend = nullptr;
    EXPECT_EQ(c_Exit_Timeout, Run({"-m", "192.0.2.1", "mode", "set", "0", "--yes", "--wait", "10"}));
    EXPECT_NE(std::string::npos, Err().find("mode 0 sent, but module 192.0.2.1 did not come back in time")) << Err();
}

TEST_F(ToolRequestTest, TheModuleIsFoundByDiscoveryOrByItsNodeId)
{
    AnswerLikeTheManager();
    AnnounceModule();
    // Found within the first announcements, and a little more in case a
    // second module answers: well before the timeout.
    const uint64_t Started = m_Clock.m_Now;
    EXPECT_EQ(c_Exit_Success, Run({"serial", "get", "2"})) << Err();
    // Discovery finished in under 2 s of fake time rather than waiting out the timeout.
    EXPECT_LT(m_Clock.m_Now - Started, 2000u);
    EXPECT_EQ(c_Exit_Success, Run({"-m", "0xcbc4d239", "mac", "get", "1"})) << Err();
    EXPECT_EQ("03912345\n00:c0:ff:ee:00:01\n", Out());
    EXPECT_EQ(c_Exit_Timeout, Run({"-m", "0x12345678", "mac", "get", "1", "-t", "1"}));
    EXPECT_NE(std::string::npos, Err().find("module 0x12345678 did not announce itself on eth0 in 1.0 s")) << Err();
}

TEST_F(ToolRequestTest, SeveralModulesNeedToBeNamed)
{
    AnnounceModule();
    // A second node id at a second address makes the target ambiguous.
    AnnounceModule(0x11111111, 0xC0000203);
    EXPECT_EQ(c_Exit_Usage, Run({"status"}));
    EXPECT_EQ("t6ctl: several modules answer (0xcbc4d239 at 192.0.2.1, 0x11111111 at 192.0.2.3); name one with -m\n",
              Err());
    EXPECT_TRUE(m_Network.Sent().empty());
}

TEST_F(ToolRequestTest, NoInterfaceOrPortsMeansNothingIsTried)
{
    m_NetworkInfo.m_bRouted = false;
    EXPECT_EQ(c_Exit_Usage, Run({"status"}));
    EXPECT_EQ("t6ctl: no interface routes to 224.0.0.1; name the one facing the module with -i\n", Err());
    m_Console.m_Err.str("");
    EXPECT_EQ(c_Exit_Usage, Run({"status", "-i", "wlan9"}));
    EXPECT_NE(std::string::npos, Err().find("interface wlan9 has no IPv4 address")) << Err();
    m_Console.m_Err.str("");
    // A failed bind is reported as a failure, not as a usage error.
    m_Network.FailBind({0xE8000100, 5190});
    EXPECT_EQ(c_Exit_Failed, Run({"status", "-i", "eth0"}));
    EXPECT_NE(std::string::npos, Err().find("cannot open the protocol's ports on eth0 (192.0.2.2)")) << Err();
}
} // namespace

namespace
{
TEST_F(ToolRequestTest, ALanChangeThatCutsTheModuleOffSaysWhereToLook)
{
    AnswerLikeTheManager();
    m_bAnswering = false;
    // With answering off the write is still sent, and the read-back of object 0x28000011 that
    // follows times out.
    EXPECT_EQ(c_Exit_Timeout, Run({"-m", "192.0.2.1", "--yes", "lan", "set", "192.0.2.60/24", "-t", "1"}));
    EXPECT_EQ("t6ctl: module 192.0.2.1 did not answer with object 0x28000011 in time; it may have moved to its new "
              "address, look with t6ctl discover\n",
              Err());
    // The write went out before the wait, in the module's byte order.
    const auto Writes = SentWithId(c_MsgId_T6WriteDataStore);
    ASSERT_EQ(1u, Writes.size());
    EXPECT_EQ(std::vector<uint8_t>({192, 0, 2, 60, 255, 255, 255, 0}),
              std::vector<uint8_t>(Writes[0].Data.begin() + 16, Writes[0].Data.end()));
}
} // namespace
