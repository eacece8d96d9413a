// The software update: the package checked here, served from here, and the
// module's progress shown.
#include "Tool.h"

#include "AddressText.h"
#include "Formatting.h"
#include "KelvaraMessages.h"
#include "PackageLoader.h"
#include "PackageManager.h"

#include <cstdio>

namespace T6Ctl
{
namespace
{
// Fetching and checking a large package can keep the module quiet for a
// while between two stages; served bytes count as a sign of life.
constexpr uint64_t c_StageSilenceMs = 60000;
// Updates one module's software from a package file that is checked here and served over HTTP from
// this host. Update runs the same package reader the module uses and refuses the package unless it
// holds a valid payload for the requested component. It then resolves the module, starts serving
// the file, and sends one update command carrying the URL and size. After that it follows the
// module's status announcements until the module reports flashing or rejection, falls silent, or
// the wait is interrupted. Progress is shown as a bar redrawn in place on a terminal, as one text
// line per stage otherwise, or as one JSON line per stage.
constexpr size_t c_BarWidth = 30;

// Stage numbers as the module reports them in its update status. 0 is used here before the first
// report.
enum UpdateStage_t : uint32_t
{
    e_Stage_Downloading = 1,
    e_Stage_Checking = 2,
    e_Stage_Flashing = 3,
    e_Stage_PostUpdate = 4,
    e_Stage_Rejected = 5,
};

// Any number not listed, including 0 before the first report, shows as "waiting".
const char* StageName(uint32_t Stage)
{
    switch (Stage)
    {
    case e_Stage_Downloading: return "downloading";
    case e_Stage_Checking: return "checking";
    case e_Stage_Flashing: return "flashing";
    case e_Stage_PostUpdate: return "post-update";
    case e_Stage_Rejected: return "rejected";
    default: return "waiting";
    }
}

// The stage name padded to one width, so the bar's line keeps its shape.
std::string StageColumn(uint32_t Stage)
{
    std::string Name = StageName(Stage);
    // Pads to 13 columns, and a longer name gets one space: "flashing" gets 5 spaces and
    // "post-update" gets 2.
    return Name + std::string(Name.size() < 13 ? 13 - Name.size() : 1, ' ');
}

// Progress arrives in tenths of a percent: 457 prints as " 45.7%" and 1000 as "100.0%", always at
// least five characters wide.
std::string PercentText(uint32_t Permille)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "%5.1f%%", Permille / 10.0);
    return Text;
}
} // namespace

// The local checks come before the link is opened, so a bad package fails without touching the
// network. After the send, the outcome depends only on what the module reports and on whether it
// keeps showing signs of life.
int CTool::Update()
{
    // The same reader as the module's own check: a package it would refuse
    // is refused here, before anything is sent.
    uint64_t PackageSize = 0;
    {
        // The loader and package reader live only in this block; only the size is kept past it.
        Pakunwrap::CPackageLoader Loader(m_Platform.Files);
        if (!Loader.Load(m_Inv.Package))
            return Fail(c_Exit_Usage, "cannot read the package " + m_Inv.Package + "; check the path");
        PackageManagement::CPackageManager Package(Loader.GetData(), Loader.GetSize());
        // Both the package's own structure check and the loader's check must pass.
        if (!Package.IsValid() || !Loader.IsStillWhole())
            return Fail(c_Exit_Usage,
                        m_Inv.Package + " is not a valid package (damaged or not a package); nothing was sent");
        bool bHasComponent = false;
        // Stops at the first payload that is valid and carries the requested component id.
        for (size_t i = 0; i < Package.GetPayloadCount() && !bHasComponent; ++i)
            bHasComponent = Package[i].IsValid() && Package[i].GetComponentId() == m_Inv.Component;
        if (!bHasComponent)
        {
            return Fail(c_Exit_Usage, m_Inv.Package + " holds no valid payload of component " +
                                          std::to_string(m_Inv.Component) +
                                          "; the module would refuse it, so nothing was sent");
        }
        PackageSize = Loader.GetSize();
    }
    // The command's size field is 32 bits, so a larger package is refused before the link is
    // opened.
    if (PackageSize > 0xFFFFFFFFull)
        return Fail(c_Exit_Usage, m_Inv.Package + " is too large for the update command (4 GiB at most)");

    int Status = OpenLink();
    if (Status == c_Exit_Success)
        Status = ResolveModule(true);
    if (Status != c_Exit_Success)
        return Status;

    std::string Url;
    std::string Error;
    // Serves the package on the interface's address, and Url receives the address the module will
    // fetch from.
    if (!m_Platform.Http.Start(m_Interface.Address, m_Inv.Package, Url, Error))
        return Fail(c_Exit_Failed, "cannot serve the package: " + Error);
    // A URL as long as the command's field or longer is refused, so its length must be strictly
    // below c_UrlSize.
    if (Url.size() >= SystemUpdateCmd_t::c_UrlSize)
        return Fail(c_Exit_Usage,
                    "the package's address " + Url + " is too long for the module; give the file a shorter name");
    if (!Confirm("Update module " + ModuleName() + " from " + m_Inv.Package + "? It restarts when done."))
        return c_Exit_Usage;

    CKelvaraMsg<SystemUpdateCmd_t> Command;
    Command.Body().SetNodeId(m_Module.NodeId);
    Command.Body().SetPackageSize(static_cast<uint32_t>(PackageSize));
    Command.Body().SetUrl(Url);
    Command.SetValid(true);
    // Sent once only: a second command would start a second update.
    Status = SendCommand(Command, "the update command");
    if (Status != c_Exit_Success)
        return Status;

    std::ostream& Out = m_Platform.Console.Out();
    const bool bLive = m_Platform.Console.IsTerminal() && !m_Inv.bJson;
    const uint64_t Start = m_Platform.Clock.NowMs();
    uint32_t Stage = 0;
    uint32_t Permille = 0;
    uint64_t LastSign = Start;
    uint64_t LastBytes = 0;
    // Before the first stage report, silence is limited by the user's timeout. After a report the
    // limit becomes at least c_StageSilenceMs.
    uint64_t SilenceLimit = m_Inv.TimeoutMs;
    // Draws the current stage and progress: one JSON line per call, a bar rewritten on one line on
    // a live terminal, or a full line per call otherwise. It runs on each new stage, and on a live
    // terminal on each idle pass as well, so the elapsed time keeps moving.
    const auto Show = [&]
    {
        const uint64_t Elapsed = m_Platform.Clock.NowMs() - Start;
        if (m_Inv.bJson)
        {
            char Seconds[32];
            std::snprintf(Seconds, sizeof Seconds, "%.1f", Elapsed / 1000.0);
            Out << CJsonLine()
                       .Add("stage", static_cast<int64_t>(Stage))
                       .Add("name", StageName(Stage))
                       .Add("progress", Permille / 10.0)
                       .Add("elapsed_s", Elapsed / 1000.0)
                       .Text()
                << "\n";
        }
        else
        {
            Out << (bLive ? "\r" : "") << ProgressBar(Permille, c_BarWidth) << " " << PercentText(Permille) << "  "
                << StageColumn(Stage) << ElapsedText(Elapsed) << (bLive ? "" : "\n");
        }
        Out.flush();
    };
    const uint32_t ModuleNodeId = m_Module.NodeId;
    // There is no deadline. Only the silence check, a flashing or rejected report, or an
    // interruption ends the wait.
    const auto Result = m_pLink->WaitFor(
        UINT64_MAX,
        [&](Channel_t Channel, const Datagram_t& Datagram)
        {
            const CKelvaraMsg<SystemUpdateStatus_t> Report(Datagram);
            // Only valid status reports on the announcements channel that name this module's node
            // id count.
            if (Channel != e_Channel_Announcements || !Report.IsValid() || Report.Body().GetNodeId() != ModuleNodeId)
                return false;
            const uint32_t Reported = Report.Body().GetStatus();
            // Stage 4 belongs to an earlier update's restart; the second
            // rejection report repeats the first.
            if (Reported == e_Stage_PostUpdate || Reported == Stage)
                return false;
            Stage = Reported;
            Permille = Report.Body().GetProgress();
            LastSign = m_Platform.Clock.NowMs();
            // With a 10 s timeout the limit becomes 60 s after the first report; with a 90 s
            // timeout it stays at 90 s.
            SilenceLimit = m_Inv.TimeoutMs > c_StageSilenceMs ? m_Inv.TimeoutMs : c_StageSilenceMs;
            Show();
            // Flashing ends the wait as success and rejection ends it as failure; downloading and
            // checking keep it going.
            return Stage == e_Stage_Flashing || Stage == e_Stage_Rejected;
        },
        [&]
        {
            const uint64_t Now = m_Platform.Clock.NowMs();
            const uint64_t Bytes = m_Platform.Http.BytesSent();
            // Any change in the bytes served counts as a sign of life, so a long download without
            // a new stage report does not time out.
            if (Bytes != LastBytes)
            {
                LastBytes = Bytes;
                LastSign = Now;
            }
            if (bLive)
                Show();
            // Silence is measured from the later of the last new report and the last change in
            // served bytes.
            return Now - LastSign >= SilenceLimit;
        });
    if (bLive)
        Out << "\n";
    // The last stage can come in the pass that also ends the wait.
    LastBytes = m_Platform.Http.BytesSent();
    // The server is stopped before any outcome is judged, so each return below leaves it stopped.
    m_Platform.Http.Stop();
    const uint64_t Elapsed = m_Platform.Clock.NowMs() - Start;
    if (Result == CModuleLink::e_Wait_Interrupted)
        return Fail(c_Exit_Timeout, "interrupted; the module may still be updating");
    if (Result != CModuleLink::e_Wait_Done)
    {
        return Fail(c_Exit_Timeout,
                    std::string("module ") + ModuleName() + " reported no progress for " +
                        std::to_string(SilenceLimit / 1000) + " s " +
                        (Stage == 0 ? "after the update command" : std::string("while ") + StageName(Stage)) +
                        "; check it with t6ctl discover and its log");
    }
    if (Stage == e_Stage_Rejected)
    {
        // In JSON mode a rejection also prints an outcome line before the failure message.
        if (m_Inv.bJson)
            Print(CJsonLine().Add("outcome", "rejected").Add("elapsed_s", Elapsed / 1000.0), "");
        return Fail(c_Exit_Failed, "module " + ModuleName() + " rejected the package after " +
                                       std::to_string(LastBytes) + " bytes were fetched; its log says why");
    }
    Print(CJsonLine()
              .Add("outcome", "flashing")
              .Add("elapsed_s", Elapsed / 1000.0)
              .Add("bytes_served", static_cast<int64_t>(LastBytes)),
          "update accepted after " + ElapsedText(Elapsed) + ": module " + ModuleName() +
              " is flashing the new software and restarts");
    return c_Exit_Success;
}
} // namespace T6Ctl
