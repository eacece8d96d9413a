/*
 * Tests CPakunwrap on its own, with a fake reader, a fake writer and a string stream standing in
 * for files and standard output. Each test builds a package with CPackageBuilder, stores it under
 * "pkg" in the fake reader, and runs with a config naming "pkg" and, by default, output "out" and
 * component 12. It then checks the exit code, the result line, the files the writer holds, and the
 * call logs (m_Calls) both fakes keep. Rows reset the fakes and the stream themselves, because
 * they are fixture members that outlive each Run.
 */
#include "Pakunwrap.h"

#include "PackageBuilder.h"
#include "PackageLoader.h"
#include "fakes/CFakeFileReader.h"
#include "fakes/CFakeFileWriter.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Pakunwrap;
using PackageManagement::CPackageBuilder;

namespace
{
// The first payload starts at this offset, and each payload is 44 bytes plus its data. The 20-byte
// payloads below therefore sit 64 bytes apart.
constexpr size_t c_Payload = 236;
const char* const c_Usage = "usage text\n";

std::vector<uint8_t> Bytes(size_t Length, uint8_t Seed)
{
    std::vector<uint8_t> Data(Length);
    for (size_t i = 0; i < Length; ++i)
        Data[i] = static_cast<uint8_t>(Seed + i * 13);
    return Data;
}

class PakunwrapTest : public testing::Test
{
protected:
    // A fresh CPakunwrap is built on each call, but it uses the fixture's fakes, so their knobs
    // and logs carry over between calls.
    int Run(const std::string& Destination = "out", uint32_t ComponentId = 12)
    {
        ConfigData_t Config;
        Config.ProcessName = "Pakunwrap";
        Config.Source = "pkg";
        Config.Destination = Destination;
        Config.ComponentId = ComponentId;
        CPakunwrap Unwrapper(m_Reader, m_Writer, m_Out);
        return Unwrapper.Run(Config, c_Usage);
    }

    void SetPackage(const std::vector<uint8_t>& Package) { m_Reader.m_Files["pkg"] = Package; }

    static std::vector<uint8_t> PayloadBytes(const std::vector<uint8_t>& Package, size_t Offset, size_t Length)
    {
        return std::vector<uint8_t>(Package.begin() + static_cast<std::ptrdiff_t>(Offset),
                                    Package.begin() + static_cast<std::ptrdiff_t>(Offset + Length));
    }

    CFakeFileReader m_Reader;
    CFakeFileWriter m_Writer;
    std::ostringstream m_Out;
};

std::vector<uint8_t> OnePayloadPackage()
{
    CPackageBuilder Builder;
    Builder.AddPayload(12, Bytes(1000, 1), false);
    return Builder.Build();
}
} // namespace

// The caller hands the output to a system upgrade: a failure to write it must
// never read as success, nor leave a partial file behind.
TEST_F(PakunwrapTest, OutputThatCannotBeWrittenGivesNo200AndNoFile)
{
    struct Row
    {
        const char* Name;
        bool FailCreate;
        size_t FailWrite;
        bool FailClose;
        const char* LastCall;
    };
    // Create failing leaves Create as the writer's last call. A failed write or close must be
    // followed by Discard, so no partial "out" remains.
    const Row Rows[] = {
        {"create fails", true, 0, false, "Create out"},
        {"write fails part way", false, 1, false, "Discard"},
        {"close fails", false, 0, true, "Discard"},
    };
    for (const Row& Case : Rows)
    {
        SCOPED_TRACE(Case.Name);
        m_Writer = CFakeFileWriter();
        m_Out.str("");
        SetPackage(OnePayloadPackage());
        m_Writer.m_bFailCreate = Case.FailCreate;
        m_Writer.m_FailWriteNumber = Case.FailWrite;
        m_Writer.m_bFailClose = Case.FailClose;

        EXPECT_EQ(c_Exit_OutputNotWritten, Run());
        EXPECT_EQ("500 Payload Output Could Not Be Written: out\n", m_Out.str());
        EXPECT_EQ(0u, m_Writer.m_Files.count("out"));
        EXPECT_EQ(Case.LastCall, m_Writer.m_Calls.back());
        EXPECT_FALSE(m_Writer.m_bOpen);
    }
}

TEST_F(PakunwrapTest, PackageThatCannotBeReadEndsReadingAndSaysSo)
{
    const std::vector<uint8_t> Package = OnePayloadPackage();
    struct Row
    {
        const char* Name;
        bool Present;
        bool FailGetSize;
        size_t FailRead;
        size_t ShrinkTo;
        const char* LastCallBeforeClose;
    };
    // The package is 236 + 44 + 1000 = 1280 bytes, with reads capped at 200. Each read asks for
    // what is still missing: 1280, 1080, then 880, so the 3rd read to fail is "Read 880". Shrunk
    // to 700, reads get 200, 200, 200 and 100, and then "Read 580" gets 0.
    const Row Rows[] = {
        {"cannot be opened", false, false, 0, SIZE_MAX, nullptr},
        {"cannot be sized", true, true, 0, SIZE_MAX, "GetSize"},
        {"first read fails", true, false, 1, SIZE_MAX, "Read 1280"},
        {"later read fails", true, false, 3, SIZE_MAX, "Read 880"},
        {"shrank to nothing", true, false, 0, 0, "Read 1280"},
        {"shrank part way", true, false, 0, 700, "Read 580"},
    };
    for (const Row& Case : Rows)
    {
        SCOPED_TRACE(Case.Name);
        m_Reader = CFakeFileReader();
        m_Out.str("");
        if (Case.Present)
            SetPackage(Package);
        m_Reader.m_bFailGetSize = Case.FailGetSize;
        m_Reader.m_FailReadNumber = Case.FailRead;
        m_Reader.m_ShrinkTo = Case.ShrinkTo;
        m_Reader.m_MaxPerRead = 200;

        EXPECT_EQ(c_Exit_PackageNotValid, Run());
        EXPECT_EQ("403 Package File Could Not Be Read: pkg\n", m_Out.str());
        EXPECT_TRUE(m_Writer.m_Calls.empty());
        EXPECT_FALSE(m_Reader.m_bOpen);
        // A package that cannot be opened has nothing to close, so only the other rows check the
        // call order.
        if (Case.LastCallBeforeClose)
        {
            ASSERT_GE(m_Reader.m_Calls.size(), 2u);
            EXPECT_EQ("Close", m_Reader.m_Calls.back());
            EXPECT_EQ(Case.LastCallBeforeClose, m_Reader.m_Calls[m_Reader.m_Calls.size() - 2]);
        }
    }
}

TEST_F(PakunwrapTest, PackageIsReadInBoundedPiecesAndPayloadWrittenFromThatBuffer)
{
    CPackageBuilder Builder;
    // A 3 MiB first payload, read 100000 bytes at a time, forces many short reads before payload
    // 12.
    Builder.AddPayload(7, Bytes(3 << 20, 5), false);
    Builder.AddPayload(12, Bytes(100, 6), false);
    const std::vector<uint8_t> Package = Builder.Build();
    SetPackage(Package);
    m_Reader.m_MaxPerRead = 100000; // short reads, as from a pipe or a slow disk

    EXPECT_EQ(c_Exit_Okay, Run());
    EXPECT_EQ("200 Okay\n", m_Out.str());
    EXPECT_LE(m_Reader.m_LargestAsked, CPackageLoader::c_ReadPiece);
    // The whole package size is passed to Map and then to PrepareBuffer before any read.
    EXPECT_EQ("Map " + std::to_string(Package.size()), m_Reader.m_Calls[2]);
    EXPECT_EQ("PrepareBuffer " + std::to_string(Package.size()), m_Reader.m_Calls[3]);
    EXPECT_EQ("Read", m_Reader.m_Calls[4].substr(0, 4));

    // 236 + 44 + 3145728 = 3146008 is where payload 12 starts. Its 44 + 100 = 144 bytes are
    // written unstripped.
    const size_t Second = c_Payload + 44 + (3 << 20);
    EXPECT_EQ(PayloadBytes(Package, Second, 144), m_Writer.m_Files["out"]);
    // Written straight from the buffer the package was read into.
    EXPECT_EQ(m_Reader.m_pPreparedBuffer + Second, m_Writer.m_pLastWritten);
}

TEST_F(PakunwrapTest, MappedPackageIsWrittenFromTheMappingAndClosedAfterwards)
{
    CPackageBuilder Builder;
    Builder.AddPayload(7, Bytes(5000, 5), false);
    Builder.AddPayload(12, Bytes(100, 6), false);
    SetPackage(Builder.Build());
    // Once the package can be mapped, the payload must come from the mapping.
    m_Reader.m_bMappable = true;

    EXPECT_EQ(c_Exit_Okay, Run());
    EXPECT_EQ("200 Okay\n", m_Out.str());
    // No Read calls happen, and the written pointer lies inside the reader's own stored bytes, at
    // 236 + 44 + 5000. So nothing is copied.
    EXPECT_EQ(0u, m_Reader.m_Reads);
    const size_t Second = c_Payload + 44 + 5000;
    EXPECT_EQ(m_Reader.m_Files["pkg"].data() + Second, m_Writer.m_pLastWritten);
    EXPECT_EQ(PayloadBytes(m_Reader.m_Files["pkg"], Second, 144), m_Writer.m_Files["out"]);
    // Close is checked last: the mapping must stay open until the payload has been written from
    // it.
    EXPECT_GE(m_Reader.m_WholeChecks, 1u);
    EXPECT_EQ("Close", m_Reader.m_Calls.back());
    EXPECT_FALSE(m_Reader.m_bOpen);
}

// A mapped package that shrinks reads as zeros past its new end: whatever
// was concluded from it is the reading's failure, not a verdict on the
// package, and anything written from it is removed.
TEST_F(PakunwrapTest, MappedPackageThatShrinksIsReportedUnreadableAndLeavesNoOutput)
{
    struct Row
    {
        const char* Name;
        size_t DamagedOffset; // 0: none
        uint32_t WantedId;
        size_t FailWrite;
        const char* LastWriterCall; // nullptr: nothing written
    };
    // Without shrinking, the damaged row would be "not valid" and id 9 "not found". Here all four
    // report a read failure instead. Where a payload was written, Discard must follow.
    const Row Rows[] = {
        {"payload written", 0, 12, 0, "Discard"},
        {"write fails", 0, 12, 1, "Discard"},
        {"package judged not valid", c_Payload + 50, 12, 0, nullptr},
        {"payload judged missing", 0, 9, 0, nullptr},
    };
    for (const Row& Case : Rows)
    {
        SCOPED_TRACE(Case.Name);
        m_Reader = CFakeFileReader();
        m_Writer = CFakeFileWriter();
        m_Out.str("");
        std::vector<uint8_t> Package = OnePayloadPackage();
        // The byte is flipped without resealing, so the package check itself fails.
        if (Case.DamagedOffset)
            Package[Case.DamagedOffset] ^= 0xFF;
        SetPackage(Package);
        m_Reader.m_bMappable = true;
        m_Reader.m_bShrinksWhileMapped = true;
        m_Writer.m_FailWriteNumber = Case.FailWrite;

        EXPECT_EQ(c_Exit_PackageNotValid, Run("out", Case.WantedId));
        EXPECT_EQ("403 Package File Could Not Be Read: pkg\n", m_Out.str());
        EXPECT_EQ(0u, m_Writer.m_Files.count("out"));
        if (Case.LastWriterCall)
            EXPECT_EQ(Case.LastWriterCall, m_Writer.m_Calls.back());
        else
            EXPECT_TRUE(m_Writer.m_Calls.empty());
        EXPECT_FALSE(m_Reader.m_bOpen);
    }
}

// Damaged payloads with the wanted id are passed over; the first valid one is
// written, and later ones with the same id are never taken.
TEST_F(PakunwrapTest, FirstValidPayloadWithIdIsWritten)
{
    struct Row
    {
        const char* Name;
        size_t DamagedOffset; // inside the first payload, 0: none
        uint8_t Value;
        bool Reseal;
    };
    // The first payload is damaged in its data with the seal left stale, or in byte 4 or byte 1
    // with its own seal redone. SealPackage runs in every damaged row, so only the payload, never
    // the package, is at fault.
    const Row Rows[] = {
        {"first payload sound", 0, 0, false},
        {"first payload data damaged", 44 + 3, 0xEE, false},
        {"first payload version 2", 4, 2, true},
        {"first payload magic damaged", 1, 'Q', true},
    };
    for (const Row& Case : Rows)
    {
        SCOPED_TRACE(Case.Name);
        m_Writer = CFakeFileWriter();
        m_Out.str("");
        CPackageBuilder Builder;
        Builder.AddPayload(12, Bytes(20, 1), false);
        Builder.AddPayload(7, Bytes(20, 2), false);
        Builder.AddPayload(12, Bytes(20, 3), false);
        Builder.AddPayload(12, Bytes(20, 4), false);
        std::vector<uint8_t> Package = Builder.Build();
        if (Case.DamagedOffset)
        {
            Package[c_Payload + Case.DamagedOffset] = Case.Value;
            if (Case.Reseal)
                CPackageBuilder::SealPayload(Package, c_Payload);
            CPackageBuilder::SealPackage(Package);
        }
        SetPackage(Package);

        EXPECT_EQ(c_Exit_Okay, Run());
        // A damaged first payload skips payload 2 (id 7) and lands on the third, at 236 + 2 * 64 =
        // 364. The fourth, also id 12, is never taken.
        const size_t Expected = Case.DamagedOffset ? c_Payload + 2 * 64 : c_Payload;
        EXPECT_EQ(PayloadBytes(Package, Expected, 64), m_Writer.m_Files["out"]);
    }
}

TEST_F(PakunwrapTest, OnlyPayloadWithIdDamagedIsNotFoundInValidPackage)
{
    CPackageBuilder Builder;
    Builder.AddPayload(12, Bytes(20, 1), false);
    Builder.AddPayload(7, Bytes(20, 2), false);
    std::vector<uint8_t> Package = Builder.Build();
    // The only id-12 payload is sealed as version 2 in a sealed package. The package is valid, yet
    // the payload is not found, and nothing reaches the writer.
    Package[c_Payload + 4] = 2;
    CPackageBuilder::SealPayload(Package, c_Payload);
    CPackageBuilder::SealPackage(Package);
    SetPackage(Package);

    EXPECT_EQ(c_Exit_PayloadNotFound, Run());
    EXPECT_EQ("404 Target Payload Not Found.", m_Out.str());
    EXPECT_TRUE(m_Writer.m_Calls.empty());
}
