// The built Pakwrap, run as a child process, and the packages it writes as
// Pakunwrap takes them.
#include "ProgramRunner.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

namespace
{
// Data follows a stride of 3 from Seed, so different seeds give different bytes.
std::vector<unsigned char> Bytes(size_t Length, unsigned char Seed)
{
    std::vector<unsigned char> Data(Length);
    for (size_t i = 0; i < Length; ++i)
        Data[i] = static_cast<unsigned char>(Seed + i * 3);
    return Data;
}
} // namespace

TEST(PakwrapProgramTest, WrittenPackageIsExtractedByPakunwrap)
{
    CScratchDirectory Scratch;
    const std::string Package = Scratch / "p.vpkg";
    WriteWholeFile(Scratch / "a", Bytes(5001, 1));
    WriteWholeFile(Scratch / "b", Bytes(0, 2));
    // The -s after -c 12 goes with file a, so a plain Pakunwrap run strips it to ".bin". Empty
    // file b takes the largest 32-bit id and keeps its header.
    const ProgramResult_t Wrapped = RunProgram(
        PAKWRAP_PROGRAM, {"-o", Package, "-c", "12", "-s", Scratch / "a", "--component", "4294967295", Scratch / "b"});
    ASSERT_EQ(0, Wrapped.Status) << Wrapped.Err;

    ProgramResult_t Result = RunProgram(PAKUNWRAP_PROGRAM, {"-c", "12", Package});
    EXPECT_EQ("200 Okay\n", Result.Out);
    EXPECT_EQ(Bytes(5001, 1), ReadWholeFile(Package + ".bin"));

    Result = RunProgram(PAKUNWRAP_PROGRAM, {"-c", "4294967295", Package});
    EXPECT_EQ("200 Okay\n", Result.Out);
    const std::vector<unsigned char> Whole = ReadWholeFile(Package + ".pld");
    // An empty payload kept whole is its 44 bytes before the data and nothing more.
    ASSERT_EQ(44u, Whole.size());
    EXPECT_EQ(std::vector<unsigned char>({'V', 'P', 'L', 'D'}),
              std::vector<unsigned char>(Whole.begin(), Whole.begin() + 4));
}

TEST(PakwrapProgramTest, BadRequestsWriteNoPackage)
{
    CScratchDirectory Scratch;
    const std::string Package = Scratch / "p.vpkg";
    const std::string Input = Scratch / "in";
    const std::string TooLarge = Scratch / "large";
    WriteWholeFile(Input, Bytes(10, 1));
    // A file of 0x800001 bytes must be refused as an input.
    WriteWholeFile(TooLarge, std::vector<unsigned char>(0x800001, 0));
    // Rows cover: nothing given, no component or no input, component 0, out of range or not a
    // number, a trailing -s with no input after it, a missing, oversized or directory input, an
    // unknown option, no -o, and an output in a missing directory.
    const std::vector<std::vector<std::string>> Rows = {
        {},
        {"-o", Package},
        {"-o", Package, Input},
        {"-o", Package, "-c", "0", Input},
        {"-o", Package, "-c", "4294967296", Input},
        {"-o", Package, "-c", "x", Input},
        {"-o", Package, "-c", "12"},
        {"-o", Package, "-c", "12", Input, "-s"},
        {"-o", Package, "-c", "12", Scratch / "missing"},
        {"-o", Package, "-c", "12", TooLarge},
        {"-o", Package, "-c", "12", Scratch / ""},
        {"-o", Package, "--bogus", "-c", "12", Input},
        {"-c", "12", Input},
        {"-o", Scratch / "no-such-dir/p.vpkg", "-c", "12", Input},
    };
    for (const auto& Args : Rows)
    {
        SCOPED_TRACE(testing::PrintToString(Args));
        const ProgramResult_t Result = RunProgram(PAKWRAP_PROGRAM, Args);
        // Each refusal must exit non-zero, explain itself on standard error and leave no package
        // behind.
        EXPECT_NE(0, Result.Status);
        EXPECT_NE("", Result.Err);
        EXPECT_FALSE(FileExists(Package));
    }
}
