/*
 * Tests t6ctl update against a module that reports its stages through announcement datagrams.
 * SetUp stores a built package in the fake file system and announces the module. ReportStages then
 * makes the fake network answer the update command by queuing one status per stage, 500 ms apart.
 * Run serves the package through the fake HTTP server, and the tests inspect its URL, starts,
 * stops and byte count. They check the printed progress and the exit status, and that an unfit
 * package stops everything before any send.
 */
#include "ToolFixture.h"

#include "PackageBuilder.h"

using namespace T6Ctl;
using namespace T6CtlTest;

namespace
{
const char* const c_Package = "/pkgs/Update.vpkg";

class ToolUpdateTest : public ToolFixture
{
protected:
    void SetUp() override
    {
        PackageManagement::CPackageBuilder Builder;
        // Component 7 is a 100-byte payload and component 12 a 1000-byte one. The refusal rows
        // below show that the tool requires component 12 unless --component names another.
        Builder.AddPayload(7, std::vector<uint8_t>(100, 7), false);
        Builder.AddPayload(12, std::vector<uint8_t>(1000, 12), true);
        m_Files.m_Files[c_Package] = Builder.Build();
        AnnounceModule();
    }

    // The module reports these stages, 500 ms apart, once the command came.
    void ReportStages(const std::vector<uint32_t>& Stages)
    {
        // Replaces any earlier hook. Stage times count from the moment the update command is sent,
        // so elapsed times come out in steps of 0.5 s.
        m_Network.m_OnSend = [this, Stages](const Datagram_t& Sent)
        {
            if (IdOf(Sent) != c_MsgId_SystemUpdateCmd)
                return;
            uint64_t At = m_Clock.m_Now;
            for (const uint32_t Stage : Stages)
            {
                At += 500;
                m_Network.At(At, c_AnnouncementEndpoint, UpdateStatus(c_NodeId, Stage), c_ModuleTx);
            }
        };
    }
};

TEST_F(ToolUpdateTest, AcceptedUpdateShowsEachStageAndTheOutcome)
{
    // Another module's stages and an old post-update report are not ours.
    m_Network.At(0, c_AnnouncementEndpoint, UpdateStatus(0x11111111, 5), c_ModuleTx);
    m_Network.At(0, c_AnnouncementEndpoint, UpdateStatus(c_NodeId, 4), c_ModuleTx);
    ReportStages({1, 2, 3});
    m_Http.m_BytesSent = 4321;
    EXPECT_EQ(c_Exit_Success, Run({"update", c_Package, "--yes", "--json"})) << Err();
    // Stages 1 to 3 print as downloading, checking and flashing with fixed progress figures.
    // Flashing ends the wait, and the last line reports the bytes the fake server says it served.
    EXPECT_EQ("{\"stage\":1,\"name\":\"downloading\",\"progress\":1.000,\"elapsed_s\":0.500}\n"
              "{\"stage\":2,\"name\":\"checking\",\"progress\":30.000,\"elapsed_s\":1.000}\n"
              "{\"stage\":3,\"name\":\"flashing\",\"progress\":35.000,\"elapsed_s\":1.500}\n"
              "{\"outcome\":\"flashing\",\"elapsed_s\":1.500,\"bytes_served\":4321}\n",
              Out());
    const auto Commands = SentWithId(c_MsgId_SystemUpdateCmd);
    ASSERT_EQ(1u, Commands.size());
    const CKelvaraMsg<SystemUpdateCmd_t> Command(Commands[0]);
    EXPECT_EQ(c_NodeId, Command.Body().GetNodeId());
    EXPECT_EQ(m_Files.m_Files[c_Package].size(), Command.Body().GetPackageSize());
    EXPECT_EQ(m_Http.m_Url, Command.Body().GetUrl());
    EXPECT_EQ(c_ModuleControl, Commands[0].To);
    EXPECT_EQ(std::vector<std::string>{c_Package}, m_Http.m_Starts);
    EXPECT_EQ(0xC0000202u, m_Http.m_Address);
    EXPECT_GE(m_Http.m_Stops, 1);
}

TEST_F(ToolUpdateTest, ProgressBarOnATerminalAndLinesOtherwise)
{
    ReportStages({1, 2, 3});
    EXPECT_EQ(c_Exit_Success, Run({"update", c_Package, "--yes"})) << Err();
    // The bar is 30 cells wide: 1% fills none, 30% fills 9, and 35% fills 10, because 30 × 0.35 =
    // 10.5 rounds down. Elapsed time prints as minutes and whole seconds, so 1.5 s shows as 0:01.
    EXPECT_EQ("[..............................]   1.0%  downloading  0:00\n"
              "[#########.....................]  30.0%  checking     0:01\n"
              "[##########....................]  35.0%  flashing     0:01\n"
              "update accepted after 0:01: module 0xcbc4d239 (192.0.2.1) is flashing the new software and restarts\n",
              Out());
    m_Console.m_Out.str("");
    // On a terminal each bar redraws the same line after a carriage return.
    m_Console.m_bTerminal = true;
    EXPECT_EQ(c_Exit_Success, Run({"update", c_Package, "--yes"})) << Err();
    EXPECT_EQ(0u, Out().find("\r[.")) << Out();
    EXPECT_NE(std::string::npos, Out().find("\r[##########....................]  35.0%  flashing")) << Out();
}

TEST_F(ToolUpdateTest, RejectedUpdateFailsWithStatus1)
{
    ReportStages({1, 2, 5, 5});
    m_Http.m_BytesSent = 1234;
    EXPECT_EQ(c_Exit_Failed, Run({"update", c_Package, "--yes"}));
    EXPECT_NE(std::string::npos, Out().find("rejected")) << Out();
    EXPECT_EQ("t6ctl: module 0xcbc4d239 (192.0.2.1) rejected the package after 1234 bytes were fetched; its log says "
              "why\n",
              Err());
}

TEST_F(ToolUpdateTest, SilenceAfterTheCommandOrBetweenStagesTimesOut)
{
    // No hook answers, so nothing follows the command and the -t 2 deadline expires.
    EXPECT_EQ(c_Exit_Timeout, Run({"update", c_Package, "--yes", "-t", "2"}));
    EXPECT_NE(std::string::npos, Err().find("reported no progress for 2 s after the update command")) << Err();
    m_Console.m_Err.str("");
    ReportStages({1});
    EXPECT_EQ(c_Exit_Timeout, Run({"update", c_Package, "--yes", "-t", "2"}));
    // Once downloading has been reported, the allowed silence is 60 s rather than the -t value.
    EXPECT_NE(std::string::npos, Err().find("reported no progress for 60 s while downloading")) << Err();
}

TEST_F(ToolUpdateTest, UnfitPackagesAreRefusedBeforeAnythingIsSent)
{
    PackageManagement::CPackageBuilder Builder;
    Builder.AddPayload(7, std::vector<uint8_t>(100, 7), false);
    m_Files.m_Files["/pkgs/Other.vpkg"] = Builder.Build();
    auto Damaged = m_Files.m_Files[c_Package];
    // Flipping one bit of the last byte is enough for the package check to refuse the file.
    Damaged[Damaged.size() - 1] ^= 1;
    m_Files.m_Files["/pkgs/Damaged.vpkg"] = Damaged;
    const struct
    {
        std::vector<std::string> Arguments;
        std::string Expected;
    } Rows[] = {
        {{"update", "/pkgs/Other.vpkg"},
         "t6ctl: /pkgs/Other.vpkg holds no valid payload of component 12; the module "
         "would refuse it, so nothing was sent\n"},
        {{"update", c_Package, "--component", "9"}, "t6ctl: /pkgs/Update.vpkg holds no valid payload of component 9"},
        {{"update", "/pkgs/Damaged.vpkg"}, "t6ctl: /pkgs/Damaged.vpkg is not a valid package"},
        {{"update", "/pkgs/Missing.vpkg"}, "t6ctl: cannot read the package /pkgs/Missing.vpkg; check the path\n"},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Arguments[1]);
        m_Console.m_Err.str("");
        // Each refusal is a usage error, and its message must begin the error output.
        EXPECT_EQ(c_Exit_Usage, Run(Row.Arguments));
        EXPECT_EQ(0u, Err().find(Row.Expected)) << Err();
    }
    // Across all four rows no datagram was queued and no HTTP serving began.
    EXPECT_TRUE(m_Network.Calls().empty());
    EXPECT_TRUE(m_Http.m_Starts.empty());
}

TEST_F(ToolUpdateTest, AnAddressTooLongForTheCommandIsRefused)
{
    // The URL is 262 characters: a 22-character prefix plus 240 letters.
    m_Http.m_Url = "http://192.0.2.2:8080/" + std::string(240, 'a');
    EXPECT_EQ(c_Exit_Usage, Run({"update", c_Package, "--yes"}));
    EXPECT_NE(std::string::npos, Err().find("too long for the module")) << Err();
    EXPECT_TRUE(SentWithId(c_MsgId_SystemUpdateCmd).empty());
}
} // namespace
