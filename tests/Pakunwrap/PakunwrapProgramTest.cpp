// The built Pakunwrap, run as a child process: its result lines, exit
// statuses and output files.
#include "PackageBuilder.h"
#include "ProgramRunner.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using PackageManagement::CPackageBuilder;

namespace
{
// The tests take the first payload's bytes from this offset in the built package.
constexpr size_t c_Payload = 236;

std::vector<uint8_t> Bytes(size_t Length, uint8_t Seed)
{
    std::vector<uint8_t> Data(Length);
    for (size_t i = 0; i < Length; ++i)
        Data[i] = static_cast<uint8_t>(Seed + i * 31);
    return Data;
}

// The search resumes after the inserted text, so a replacement is not scanned again. For example,
// Replace("{A}{A}", "{A}", "x") gives "xx".
std::string Replace(std::string Text, const std::string& From, const std::string& To)
{
    for (size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size()))
        Text.replace(At, From.size(), To);
    return Text;
}

// Splits on single spaces and drops empty pieces, so " -s  -c 12" gives {"-s", "-c", "12"} and ""
// gives no arguments. There is no quoting.
std::vector<std::string> Words(const std::string& Line)
{
    std::vector<std::string> Result;
    size_t Start = 0;
    while (Start < Line.size())
    {
        size_t End = Line.find(' ', Start);
        if (End == std::string::npos)
            End = Line.size();
        if (End > Start)
            Result.push_back(Line.substr(Start, End - Start));
        Start = End + 1;
    }
    return Result;
}

class PakunwrapProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Every test starts with a package that has no strip option on id 12. Bad is the same
        // length with one bit flipped in the 11th data byte of payload 12, so {SIZE} also fits the
        // bad package's message.
        WritePackage(false);
        std::vector<uint8_t> Bad = m_Package;
        Bad[c_Payload + 44 + 10] ^= 0x01;
        WriteWholeFile(m_Scratch / "bad.vpkg", Bad);
        WriteWholeFile(m_Scratch / "empty.vpkg", {});
        // The usage text is taken from a real -h run, so rows compare whole outputs without
        // restating it.
        m_Usage = RunProgram(PAKUNWRAP_PROGRAM, {"-h"}).Out;
    }

    // id 12: 1000 bytes (strip option as given); id 7: 13 bytes, strip option.
    void WritePackage(bool StripOption)
    {
        CPackageBuilder Builder;
        Builder.AddPayload(12, Bytes(1000, 1), StripOption);
        Builder.AddPayload(7, Bytes(13, 2), true);
        m_Package = Builder.Build();
        WriteWholeFile(m_Scratch / "pkg.vpkg", m_Package);
    }

    std::string Expand(const std::string& Text) const
    {
        std::string Result = Text;
        Result = Replace(Result, "{PKG}", m_Scratch / "pkg.vpkg");
        Result = Replace(Result, "{BAD}", m_Scratch / "bad.vpkg");
        Result = Replace(Result, "{EMPTY}", m_Scratch / "empty.vpkg");
        Result = Replace(Result, "{MISSING}", m_Scratch / "missing.vpkg");
        Result = Replace(Result, "{NOWHERE}", m_Scratch / "no-such-dir/out.bin");
        Result = Replace(Result, "{OUT}", m_Scratch / "out.bin");
        // {DIR} joins the scratch directory with an empty name, so "{DIR}link" names a file inside
        // it and {DIR} alone is the directory itself.
        Result = Replace(Result, "{DIR}", m_Scratch / "");
        Result = Replace(Result, "{SIZE}", std::to_string(m_Package.size()));
        // The usage text is substituted last, so anything in it that looks like a placeholder is
        // left alone.
        Result = Replace(Result, "{USAGE}", m_Usage);
        return Result;
    }

    // Placeholders are expanded before splitting, so no scratch path may contain a space.
    ProgramResult_t Run(const std::string& Args, const ProgramLimits_t& Limits = {}) const
    {
        return RunProgram(PAKUNWRAP_PROGRAM, Words(Expand(Args)), Limits);
    }

    // These are payload 12 as stored: 44 bytes before the 1000 data bytes, for 1044 in all. This
    // is what an unstripped extraction must write.
    std::vector<uint8_t> WholePayload12() const
    {
        return std::vector<uint8_t>(m_Package.begin() + c_Payload, m_Package.begin() + c_Payload + 1044);
    }

    CScratchDirectory m_Scratch;
    std::vector<uint8_t> m_Package;
    std::string m_Usage;
};
} // namespace

TEST_F(PakunwrapProgramTest, UsageTextNamesEveryOption)
{
    // The usage line must open the text, at position 0, while the option names below may appear
    // anywhere.
    EXPECT_EQ(0u, m_Usage.find("usage:\n  Pakunwrap <Package File> [options]\n")) << m_Usage;
    for (const char* Text :
         {"-?, -h, --help", "Show This Help", "-o, --output <Payload Output>", "Output Payload", "-P ",
          "Print Configuration", "-s, --strip", "Strip the Payload header", "--no-strip",
          "Prevent Payload header from being stripped", "-c, --component <ComponentID>", "Component ID"})
        EXPECT_NE(std::string::npos, m_Usage.find(Text)) << Text;
}

TEST_F(PakunwrapProgramTest, ResultLineAndStatusForEachOutcome)
{
    struct Row
    {
        const char* Args;
        const char* ExpectedOut;
        int ExpectedStatus;
        bool OutputWritten;
    };
    // Statuses by outcome: 0 okay, 1 help, 2 not found, 250 overwrite refused, 251 output failed,
    // 252 package unreadable or not valid, 253 no component, 254 no package, 255 parse error. The
    // 404 line ends without a newline. 4294967296 is one past 4294967295, which Pakwrap accepts.
    const Row Rows[] = {
        {"-o {OUT} -c 12 {PKG}", "200 Okay\n", 0, true},
        {"--output {OUT} --component 12 {PKG}", "200 Okay\n", 0, true},
        {"{PKG} -c 12 -o {OUT}", "200 Okay\n", 0, true},
        {"-o {OUT} -c 99 {PKG}", "404 Target Payload Not Found.", 2, false},
        {"-o {OUT} -c 12 {BAD}", "403 Package is Not Valid. {SIZE}bytes \n", 252, false},
        {"-o {OUT} -c 12 {EMPTY}", "403 Package is Not Valid. 0bytes \n", 252, false},
        {"-o {OUT} -c 0 {PKG}", "400 Component Id Required!\n{USAGE}", 253, false},
        {"-o {OUT} {PKG}", "400 Component Id Required!\n{USAGE}", 253, false},
        {"-o {OUT} -c 12", "400 Pakunwrap: Must Have Package to Examine!\n{USAGE}", 254, false},
        {"", "400 Pakunwrap: Must Have Package to Examine!\n{USAGE}", 254, false},
        {"--bogus -o {OUT} -c 12 {PKG}", "400 Argument Parsing Failed!\n", 255, false},
        {"-x -o {OUT} -c 12 {PKG}", "400 Argument Parsing Failed!\n", 255, false},
        {"-c 12 {PKG} -o", "400 Argument Parsing Failed!\n", 255, false},
        {"-o {OUT} -c twelve {PKG}", "400 Argument Parsing Failed!\n", 255, false},
        {"-o {OUT} -c 4294967296 {PKG}", "400 Argument Parsing Failed!\n", 255, false},
        {"-h", "{USAGE}", 1, false},
        {"-?", "{USAGE}", 1, false},
        {"-o {OUT} --help -c 12 {PKG}", "{USAGE}", 1, false},
        {"-o {OUT} -c 12 {MISSING}", "403 Package File Could Not Be Read: {MISSING}\n", 252, false},
        {"-o {OUT} -c 12 {DIR}", "403 Package File Could Not Be Read: {DIR}\n", 252, false},
        {"-o {NOWHERE} -c 12 {PKG}", "500 Payload Output Could Not Be Written: {NOWHERE}\n", 251, false},
        {"-o {DIR} -c 12 {PKG}", "500 Payload Output Could Not Be Written: {DIR}\n", 251, false},
    };
    for (const Row& Case : Rows)
    {
        SCOPED_TRACE(Case.Args);
        // The output is removed before each row, so OutputWritten reflects only this run.
        std::remove((m_Scratch / "out.bin").c_str());
        const ProgramResult_t Result = Run(Case.Args);
        EXPECT_EQ(Expand(Case.ExpectedOut), Result.Out);
        EXPECT_EQ(Case.ExpectedStatus, Result.Status) << Result.Err;
        EXPECT_EQ(Case.OutputWritten, FileExists(m_Scratch / "out.bin"));
        if (Case.OutputWritten)
        {
            EXPECT_EQ(WholePayload12(), ReadWholeFile(m_Scratch / "out.bin"));
        }
    }
}

// The payload's strip option switches stripping on, and --no-strip overrides
// both it and -s; a derived output name follows the choice.
TEST_F(PakunwrapProgramTest, StripRulesChooseContentAndDerivedName)
{
    struct Row
    {
        bool StripOption;
        const char* Flags;
        bool ExpectStripped;
    };
    // No -o is given, so the name is derived: ".bin" when stripped, ".pld" when not. -s or the
    // payload's own option turns stripping on, and --no-strip wins over both.
    const Row Rows[] = {
        {false, "", false}, {false, "-s", true},     {false, "--no-strip", false}, {false, "-s --no-strip", false},
        {true, "", true},   {true, "--strip", true}, {true, "--no-strip", false},  {true, "-s --no-strip", false},
    };
    for (const Row& Case : Rows)
    {
        SCOPED_TRACE(testing::Message() << "strip option " << Case.StripOption << ", flags '" << Case.Flags << "'");
        WritePackage(Case.StripOption);
        const std::string Bin = m_Scratch / "pkg.vpkg.bin";
        const std::string Pld = m_Scratch / "pkg.vpkg.pld";
        std::remove(Bin.c_str());
        std::remove(Pld.c_str());

        const ProgramResult_t Result = Run(std::string(Case.Flags) + " -c 12 {PKG}");
        ASSERT_EQ("200 Okay\n", Result.Out);
        EXPECT_EQ(0, Result.Status);
        const std::string& Written = Case.ExpectStripped ? Bin : Pld;
        // Only the file for the chosen mode may appear. Both names were removed above, so a stale
        // file from an earlier row cannot pass.
        EXPECT_FALSE(FileExists(Case.ExpectStripped ? Pld : Bin));
        EXPECT_EQ(Case.ExpectStripped ? Bytes(1000, 1) : WholePayload12(), ReadWholeFile(Written));
    }
}

TEST_F(PakunwrapProgramTest, PrintConfigShowsBlockThenCarriesOn)
{
    struct Row
    {
        const char* Args;
        const char* ExpectedOut;
        int ExpectedStatus;
    };
    // The second row shows the block printed before the missing-package error, with empty paths.
    // The third shows help winning, with no block at all.
    const Row Rows[] = {
        {"-P -o {OUT} -s -c 12 {PKG}",
         "Pakunwrap Config:\n       Source: {PKG}\n  Destination: {OUT}\n        Strip? Yes NoStrip? No\n"
         "  ComponentID: 12\n200 Okay\n",
         0},
        {"-P --no-strip -c 7",
         "Pakunwrap Config:\n       Source: \n  Destination: \n        Strip? No  NoStrip? Yes\n"
         "  ComponentID: 7\n400 Pakunwrap: Must Have Package to Examine!\n{USAGE}",
         254},
        {"-P -h -c 12 {PKG}", "{USAGE}", 1},
    };
    for (const Row& Case : Rows)
    {
        SCOPED_TRACE(Case.Args);
        const ProgramResult_t Result = Run(Case.Args);
        EXPECT_EQ(Expand(Case.ExpectedOut), Result.Out);
        EXPECT_EQ(Case.ExpectedStatus, Result.Status);
    }
}

// A file size limit makes the write stop part way, as a full disk would.
TEST_F(PakunwrapProgramTest, OutputCutShortIsReportedAndRemoved)
{
    // The 512-byte limit is below the 1044 bytes to write. In the second pass a 3-byte file
    // already sits at the output, and it is gone afterwards too.
    for (bool Existed : {false, true})
    {
        SCOPED_TRACE(Existed ? "output existed before" : "new output");
        if (Existed)
            WriteWholeFile(m_Scratch / "out.bin", {'o', 'l', 'd'});
        ProgramLimits_t Limits;
        Limits.FileSizeLimit = 512;
        const ProgramResult_t Result = Run("-o {OUT} -c 12 {PKG}", Limits);
        EXPECT_EQ(Expand("500 Payload Output Could Not Be Written: {OUT}\n"), Result.Out);
        EXPECT_EQ(251, Result.Status);
        EXPECT_FALSE(FileExists(m_Scratch / "out.bin"));
    }
}

TEST_F(PakunwrapProgramTest, OutputDeviceThatFailsIsReportedAndKept)
{
    const std::string Device = m_Scratch / "full";
    // Creating a device node may need privileges, so where it fails the test is skipped rather
    // than failed.
    if (mknod(Device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    const ProgramResult_t Result = Run("-o " + Device + " -c 12 {PKG}");
    EXPECT_EQ("500 Payload Output Could Not Be Written: " + Device + "\n", Result.Out);
    EXPECT_EQ(251, Result.Status);
    // Unlike a regular file cut short, the device that failed is left in place.
    EXPECT_TRUE(FileExists(Device));
}

// The payload is never written over the package it is read from, whichever
// name the output reaches the package by; nothing is touched then.
TEST_F(PakunwrapProgramTest, OutputThatIsThePackageIsRefusedAndPackageKept)
{
    const std::string Package = m_Scratch / "pkg.vpkg";
    // The package is reached three ways: through an absolute symlink, a hard link, and a relative
    // symlink named as the derived ".bin" output. The relative link resolves inside the scratch
    // directory.
    ASSERT_EQ(0, symlink(Package.c_str(), (m_Scratch / "link").c_str()));
    ASSERT_EQ(0, link(Package.c_str(), (m_Scratch / "hard").c_str()));
    ASSERT_EQ(0, symlink("pkg.vpkg", (m_Scratch / "pkg.vpkg.bin").c_str()));
    struct Row
    {
        const char* Args;
        const char* Output;
    };
    const Row Rows[] = {
        {"-o {PKG} -s -c 12 {PKG}", "{PKG}"},
        {"-o {DIR}link -c 12 {PKG}", "{DIR}link"},
        {"-o {DIR}hard -c 12 {PKG}", "{DIR}hard"},
        {"-s -c 12 {PKG}", "{PKG}.bin"},
    };
    for (const Row& Case : Rows)
    {
        SCOPED_TRACE(Case.Args);
        const ProgramResult_t Result = Run(Case.Args);
        EXPECT_EQ(Expand("400 Payload Output Would Overwrite the Package: " + std::string(Case.Output) + "\n"),
                  Result.Out);
        EXPECT_EQ(250, Result.Status);
        // Every refusal exits 250 and leaves the package bytes unchanged.
        EXPECT_EQ(m_Package, ReadWholeFile(Package));
    }
    // Reading the package through a symlink is allowed; only writing onto it is refused.
    EXPECT_EQ("200 Okay\n", Run("-o {OUT} -c 12 {DIR}link").Out);
    EXPECT_EQ(WholePayload12(), ReadWholeFile(m_Scratch / "out.bin"));
}
