/*
 * Checks that the fake reader and writer obey their knobs. The reader serves the bytes stored
 * under a name in m_Files, caps each read at m_MaxPerRead, stops early at m_ShrinkTo and fails a
 * numbered read. The writer fails a numbered write, a create or a close, refuses to create over
 * the file it is told to keep, and drops the output on Discard. Both record whether they are open.
 */
#include "fakes/CFakeFileReader.h"
#include "fakes/CFakeFileWriter.h"

#include <gtest/gtest.h>

using Pakunwrap::CreateResult_T;

TEST(FakeFileReaderTest, KnobsShapeWhatReadsReturn)
{
    CFakeFileReader Reader;
    Reader.m_Files["f"] = {1, 2, 3, 4, 5, 6};
    uint8_t Buffer[8] = {};
    uint64_t Size = 0;

    EXPECT_FALSE(Reader.Open("missing"));
    ASSERT_TRUE(Reader.Open("f"));
    ASSERT_TRUE(Reader.GetSize(Size));
    EXPECT_EQ(6u, Size);
    // With the cap at 4, a read asking for 8 of the 6 bytes gets 4, the next gets the last 2, and
    // a read at the end gets 0.
    Reader.m_MaxPerRead = 4;
    EXPECT_EQ(4, Reader.Read(Buffer, 8));
    EXPECT_EQ(2, Reader.Read(Buffer + 4, 8));
    EXPECT_EQ(0, Reader.Read(Buffer, 8));
    EXPECT_EQ(6, Buffer[5]);

    ASSERT_TRUE(Reader.Open("f"));
    Reader.m_ShrinkTo = 3;
    // Reads are numbered from the reader's construction, not from the latest Open. Three came
    // before this reopen, so the 6th read is the third one below.
    Reader.m_FailReadNumber = 6;
    EXPECT_EQ(3, Reader.Read(Buffer, 8));
    EXPECT_EQ(0, Reader.Read(Buffer, 8));
    EXPECT_EQ(-1, Reader.Read(Buffer, 8));
    ASSERT_TRUE(Reader.GetSize(Size));
    // Shrinking ends reads early but leaves the reported size at the stored 6 bytes.
    EXPECT_EQ(6u, Size);
    Reader.m_bFailGetSize = true;
    EXPECT_FALSE(Reader.GetSize(Size));
    Reader.Close();
    EXPECT_FALSE(Reader.m_bOpen);
    EXPECT_EQ(6u, Reader.m_Reads);
}

TEST(FakeFileWriterTest, KnobsFailCallsAndDiscardRemovesFile)
{
    const uint8_t Bytes[4] = {1, 2, 3, 4};
    CFakeFileWriter Writer;
    Writer.m_FailWriteNumber = 2;
    Writer.m_Files["pkg"] = {9};
    // Naming the kept file as the output gives e_IsKeptFile and leaves its content as it was, with
    // nothing opened.
    EXPECT_EQ(CreateResult_T::e_IsKeptFile, Writer.Create("pkg", "pkg"));
    EXPECT_EQ(std::vector<uint8_t>{9}, Writer.m_Files["pkg"]);
    EXPECT_FALSE(Writer.m_bOpen);
    ASSERT_EQ(CreateResult_T::e_Created, Writer.Create("out", "pkg"));
    EXPECT_TRUE(Writer.Write(Bytes, 4));
    // The failing second write still leaves 2 more bytes behind, 6 in all, like a write cut short.
    EXPECT_FALSE(Writer.Write(Bytes, 4));
    EXPECT_EQ(6u, Writer.m_Files["out"].size());
    Writer.Discard();
    EXPECT_EQ(0u, Writer.m_Files.count("out"));

    Writer.m_bFailClose = true;
    ASSERT_EQ(CreateResult_T::e_Created, Writer.Create("out", "pkg"));
    EXPECT_FALSE(Writer.Close());
    Writer.m_bFailCreate = true;
    EXPECT_EQ(CreateResult_T::e_Failed, Writer.Create("other", "pkg"));
    EXPECT_EQ(0u, Writer.m_Files.count("other"));
}
