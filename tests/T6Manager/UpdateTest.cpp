/*
 * Exercises the update path: status datagrams, PerformUpdate's download, unwrap and flash steps,
 * the update command arriving through OnRx, and the post-update actions. Setting Shell.Outputs for
 * the unwrap command picks the verdict it reports. Accepted and Rejected give the timelines
 * expected for each verdict, built around whichever download command a test expects.
 */
#include "Messages/ByteStrings.h"
#include "T6ManagerFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{

const char c_Unwrap[] = "Pakunwrap -o /tmp/update.bin -s -c 12 /tmp/Update.vpkg";

class UpdateTest : public T6ManagerFixture
{
protected:
    static std::vector<std::string> Accepted(const std::string& Download)
    {
        // An accepted package sends status 1, 2 and 3 before the download, unwrap and flashing
        // steps. It is then marked with /etc/T6Updating and flashed only after a one-second pause.
        return {"status 1",
                "run " + Download,
                std::string("status 2"),
                std::string("run ") + c_Unwrap,
                "status 3",
                "run touch /etc/T6Updating",
                "sleep 1",
                "run sysupgrade /tmp/update.bin"};
    }

    static std::vector<std::string> Rejected(const std::string& Download)
    {
        // A rejection sends status 5, removes both the package and the unwrapped image, then sends
        // status 5 again.
        return {"status 1",
                "run " + Download,
                "status 2",
                std::string("run ") + c_Unwrap,
                "status 5",
                "run rm -f /tmp/Update.vpkg",
                "run rm -f /tmp/update.bin",
                "status 5"};
    }

    // A SystemUpdateCmd_t for NodeId with the 256 bytes of UrlField (padded
    // with zeros).
    static std::vector<uint8_t> UpdateCmd(uint32_t NodeId, uint32_t PackageSize, std::string UrlField)
    {
        // The field is always 256 bytes: shorter text is padded with zeros and longer text is cut.
        UrlField.resize(256, '\0');
        std::vector<uint8_t> Datagram = Bytes("03000000");
        // Node id, then package size, each four bytes little-endian after the four-byte id. With
        // the URL field, the datagram is 268 bytes.
        for (const uint32_t Word : {NodeId, PackageSize})
            for (int Shift = 0; Shift < 32; Shift += 8)
                Datagram.push_back(static_cast<uint8_t>(Word >> Shift));
        Datagram.insert(Datagram.end(), UrlField.begin(), UrlField.end());
        return Datagram;
    }
};

TEST_F(UpdateTest, StatusCarriesTheStagesFixedProgress)
{
    // Progress is fixed per stage, and any status outside 1 to 5 carries 0.
    const std::pair<uint32_t, uint32_t> Cases[] = {{1, 10},   {2, 300}, {3, 350}, {4, 1000},
                                                   {5, 1000}, {0, 0},   {6, 0},   {0xFFFFFFFF, 0}};
    Start();
    for (const auto& [Status, Progress] : Cases)
    {
        SCOPED_TRACE(Status);
        Sockets.Sent.clear();
        pManager->SendUpdateStatus(Status);
        ASSERT_EQ(1u, Sockets.Sent.size());
        const auto& Data = Sockets.Sent[0].Datagram.Data;
        ASSERT_EQ(16u, Data.size());
        EXPECT_EQ(Status, Data[8] | (Data[9] << 8) | (Data[10] << 16) | (static_cast<uint32_t>(Data[11]) << 24));
        EXPECT_EQ(Progress, Data[12] | (Data[13] << 8) | (Data[14] << 16) | (static_cast<uint32_t>(Data[15]) << 24));
    }
    Sockets.Sent.clear();
    pManager->SendUpdateStatus(3);
    EXPECT_EQ(c_TxSocket, Sockets.Sent[0].Socket);
    EXPECT_EQ(c_Announce, Sockets.Sent[0].Datagram.To);
    // Sent from the transmit socket to the announce endpoint: id 4, then c_SerialNodeId, the node
    // id of the stored TLA serial rather than the default passed at creation. Next come status 3
    // and progress 0x15E, which is 350.
    EXPECT_EQ("04 00 00 00 35 D2 C4 CB 03 00 00 00 5E 01 00 00", Hex(Sockets.Sent[0].Datagram.Data));
}

TEST_F(UpdateTest, AcceptedPackageIsFlashedAfterTheMarkerAndAWait)
{
    Start();
    Shell.Outputs[c_Unwrap] = "200 Okay\n";
    pManager->PerformUpdate(4096, "http://192.0.2.1/fw.vpkg");
    EXPECT_EQ(Accepted("wget -O /tmp/Update.vpkg 'http://192.0.2.1/fw.vpkg'"), Timeline);
    EXPECT_EQ((std::vector<std::string>{"Downloading Update",
                                        "Download CMD: wget -O /tmp/Update.vpkg "
                                        "'http://192.0.2.1/fw.vpkg'",
                                        "Verifying and Extracting Update", "200 Okay\n", "Applying Update"}),
              Log.Texts());
    // The download command is logged at debug priority and the final line at info.
    EXPECT_EQ(ISystemLog::e_Log_Debug, Log.Lines[1].Priority);
    EXPECT_EQ(ISystemLog::e_Log_Info, Log.Lines[4].Priority);
}

TEST_F(UpdateTest, OnlyAVerdictBeginningWith200IsAccepted)
{
    // Only text whose first three characters are 200 is accepted. A leading space, a bare "20" or
    // letters in place of the zeros all reject it, and a rejected verdict is logged.
    const std::pair<const char*, bool> Verdicts[] = {
        {"200 Okay\n", true},
        {"200", true},
        {"404 Target Payload Not Found.\n", false},
        {"403 Package Corrupt\n", false},
        {"400 Bad Arguments\n", false},
        {"", false},
        {"20", false},
        {" 200 Okay\n", false},
        {"2OO Okay\n", false},
    };
    const std::string Download = "wget -O /tmp/Update.vpkg 'http://192.0.2.1/fw.vpkg'";
    Start();
    for (const auto& [Verdict, bAccepted] : Verdicts)
    {
        SCOPED_TRACE(Verdict);
        Forget();
        Shell.Outputs[c_Unwrap] = Verdict;
        pManager->PerformUpdate(0, "http://192.0.2.1/fw.vpkg");
        EXPECT_EQ(bAccepted ? Accepted(Download) : Rejected(Download), Timeline);
        EXPECT_EQ(!bAccepted, Log.Has(std::string("Update Rejected: ") + Verdict));
    }
}

TEST_F(UpdateTest, UrlReachesWgetAsOneQuotedWord)
{
    struct Case_t
    {
        const char* Url;
        const char* Word;
    };
    // Each URL is wrapped in single quotes, and every quote inside becomes '\'' so the shell sees
    // one word; an empty URL still gives a quoted empty word. No unwrap output is set, so each run
    // ends rejected.
    const Case_t Cases[] = {
        {"http://192.0.2.1/a;reboot", "'http://192.0.2.1/a;reboot'"},
        {"http://192.0.2.1/$(reboot)", "'http://192.0.2.1/$(reboot)'"},
        {"http://192.0.2.1/${PATH}", "'http://192.0.2.1/${PATH}'"},
        {"http://192.0.2.1/`reboot`", "'http://192.0.2.1/`reboot`'"},
        {"http://192.0.2.1/it's", "'http://192.0.2.1/it'\\''s'"},
        {"';reboot;'", "''\\'';reboot;'\\'''"},
        {"http://192.0.2.1/\"x\"", "'http://192.0.2.1/\"x\"'"},
        {"http://192.0.2.1/a\nreboot", "'http://192.0.2.1/a\nreboot'"},
        {"http://192.0.2.1/a b|c&d>e<f", "'http://192.0.2.1/a b|c&d>e<f'"},
        {"http://192.0.2.1/*?~#!\\", "'http://192.0.2.1/*?~#!\\'"},
        {"", "''"},
    };
    Start();
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Url);
        Forget();
        pManager->PerformUpdate(0, Case.Url);
        const std::string Download = std::string("wget -O /tmp/Update.vpkg ") + Case.Word;
        EXPECT_EQ(Rejected(Download), Timeline);
        EXPECT_TRUE(Log.Has("Download CMD: " + Download));
    }
}

TEST_F(UpdateTest, UrlWgetWouldTakeForAnOptionIsRejectedUnrun)
{
    Start();
    // wget would read a URL starting with a dash as an option. Such a URL is refused before any
    // download runs, and only the cleanup follows.
    for (const char* Url : {"-O/etc/passwd", "--execute=output_document=/etc/shadow", "-"})
    {
        SCOPED_TRACE(Url);
        Forget();
        pManager->PerformUpdate(0, Url);
        EXPECT_EQ((std::vector<std::string>{"status 1", "status 5", "run rm -f /tmp/Update.vpkg",
                                            "run rm -f /tmp/update.bin", "status 5"}),
                  Timeline);
        EXPECT_TRUE(Log.Has(std::string("Update URL Rejected: ") + Url));
    }
}

TEST_F(UpdateTest, UrlIsNeverReadPastItsField)
{
    // PerformUpdate takes at most 256 characters, so the text past them never reaches the command.
    std::string Buffer(256, 'a');
    Buffer += "';reboot;'";
    Start();
    pManager->PerformUpdate(0, Buffer.c_str());
    EXPECT_EQ(Rejected("wget -O /tmp/Update.vpkg '" + std::string(256, 'a') + "'"), Timeline);
}

TEST_F(UpdateTest, CommandForThisNodeStartsTheUpdate)
{
    Start();
    Shell.Outputs[c_Unwrap] = "200 Okay\n";
    // The node id in the command must be c_SerialNodeId, the one derived from the stored TLA
    // serial.
    Receive(UpdateCmd(c_SerialNodeId, 4096, "http://192.0.2.1/fw.vpkg"));
    EXPECT_EQ(Accepted("wget -O /tmp/Update.vpkg 'http://192.0.2.1/fw.vpkg'"), Timeline);
    const std::vector<std::string> Lines = Log.Texts();
    ASSERT_LE(2u, Lines.size());
    EXPECT_EQ("Update Message Received (0x3 / 0x3)", Lines[0]);
    EXPECT_EQ("Update Message Is Valid and Node ID Matches. Size: 4096", Lines[1]);
}

TEST_F(UpdateTest, UnterminatedUrlFieldGivesAll256Characters)
{
    Start();
    // With no terminating zero in the field, all 256 characters become the URL.
    Receive(UpdateCmd(c_SerialNodeId, 1, std::string(256, 'u')));
    EXPECT_EQ(Rejected("wget -O /tmp/Update.vpkg '" + std::string(256, 'u') + "'"), Timeline);
}

TEST_F(UpdateTest, CommandThatIsNotForThisNodeOrNotValidIsOnlyLogged)
{
    struct Case_t
    {
        const char* Name;
        std::vector<uint8_t> Datagram;
        std::string Line;
    };
    std::vector<uint8_t> TooLong = UpdateCmd(c_SerialNodeId, 1, "http://192.0.2.1/fw.vpkg");
    TooLong.push_back(0);
    // A command for another node is logged as a mismatch, and so is one holding only its id, whose
    // node id reads as 0. One byte more than the full 268 is not valid. None of these reaches the
    // shell or sends a status.
    const Case_t Cases[] = {
        {"other node", UpdateCmd(0xCBC00000, 1, "http://192.0.2.1/fw.vpkg"),
         "Update Message Node ID MissMatch, Expected 0xcbc4d235 received 0xcbc00000"},
        {"id only", Bytes("03000000"), "Update Message Node ID MissMatch, Expected 0xcbc4d235 received 0x0"},
        {"too long", TooLong, "Update Message Not Valid"},
    };
    Start();
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Forget();
        EXPECT_TRUE(Receive(Case.Datagram));
        EXPECT_TRUE(Timeline.empty());
        EXPECT_EQ((std::vector<std::string>{"Update Message Received (0x3 / 0x3)", Case.Line}), Log.Texts());
    }
}

TEST_F(UpdateTest, PostUpdateActionsRunOnlyWithTheMarker)
{
    Start();
    pManager->RunPostUpdateActions();
    EXPECT_TRUE(Timeline.empty());
    EXPECT_TRUE(Log.Lines.empty());

    // The marker is an empty file in the scratch etc folder, where the manager keeps its fixed
    // files. It is still there after the actions run.
    std::ofstream(Scratch / "etc/T6Updating").close();
    pManager->RunPostUpdateActions();
    EXPECT_EQ((std::vector<std::string>{"status 4", "run T6PostUpdate"}), Timeline);
    EXPECT_EQ((std::vector<std::string>{"Running Post-Update Actions...", "Post-Update Actions Complete."}),
              Log.Texts());
    EXPECT_EQ(std::vector<uint32_t>{4}, SentStatuses());
    EXPECT_TRUE(std::filesystem::exists(Scratch / "etc/T6Updating"));
}

} // namespace
