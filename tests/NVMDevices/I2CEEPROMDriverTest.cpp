/*
 * Checks CI2CEEPROMDriver, which reaches an EEPROM at address 0x50 through an I2C driver and an
 * optional write-protect line. Writes are split so that no piece crosses a 32-byte page. Each
 * piece is one bus write of two big-endian address bytes and then the data, framed by unprotect
 * and protect when a line is given. Reads go out as write-then-read calls of at most 32 bytes and
 * ignore page alignment. Both fakes log to one shared Timeline, and the fake bus keeps a memory
 * array that the tests compare against.
 */
#include "I2CEEPROMDriver.h"

#include "fakes/FakeI2CDrv.h"
#include "fakes/FakeWriteProtect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

namespace
{
const uint16_t c_Address = 0x50;
const size_t c_DeviceBytes = 8192;

struct Piece_t
{
    uint32_t Offset;
    size_t SizeBytes;
};

// Fills with consecutive values from First, wrapping at 256, so each byte's position can be told
// apart.
std::vector<uint8_t> Counting(size_t SizeBytes, uint8_t First)
{
    std::vector<uint8_t> Bytes(SizeBytes);
    std::iota(Bytes.begin(), Bytes.end(), First);
    return Bytes;
}

class I2CEEPROMDriverTest : public ::testing::Test
{
protected:
    // Both fakes record into the same Timeline, which gives one ordered log of bus transfers and
    // line changes.
    I2CEEPROMDriverTest()
    {
        Bus.pTimeline = &Timeline;
        Line.pTimeline = &Timeline;
    }

    std::vector<std::string> Timeline;
    CFakeI2CDrv Bus;
    CFakeWriteProtect Line;
    // Declared after Bus and Line, so both exist before the driver is built with their addresses.
    CI2CEEPROMDriver Driver{&Bus, c_Address, c_DeviceBytes, &Line};
};
} // namespace

TEST_F(I2CEEPROMDriverTest, WriteAcrossPageBoundaryFramesEachPageWithWriteProtect)
{
    const uint8_t Data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    // Offset 28 is 4 bytes short of the page at 32, so the 10 bytes go out as 4 and then 6. The
    // address bytes 00 1c and 00 20 are 28 and 32 in big-endian form.
    EXPECT_EQ(1u, Driver.Write(28, Data, sizeof Data));

    const std::vector<std::string> Expected = {
        "unprotect", "write 50: 00 1c 01 02 03 04",       "protect",
        "unprotect", "write 50: 00 20 05 06 07 08 09 0a", "protect",
    };
    EXPECT_EQ(Expected, Timeline);
    EXPECT_TRUE(Line.bProtected);
}

TEST_F(I2CEEPROMDriverTest, WriteSplitsAtPageBoundaries)
{
    struct Case_t
    {
        uint32_t Offset;
        size_t SizeBytes;
        std::vector<Piece_t> Pieces;
    };
    // Pieces lists the expected offset and size of each bus write. The last case leaves it empty
    // and is checked by count only: 8192 / 32 = 256 page writes.
    const Case_t Cases[] = {
        {28, 10, {{28, 4}, {32, 6}}}, {0, 32, {{0, 32}}},          {0, 33, {{0, 32}, {32, 1}}},
        {31, 1, {{31, 1}}},           {31, 2, {{31, 1}, {32, 1}}}, {5, 70, {{5, 27}, {32, 32}, {64, 11}}},
        {0x1234, 3, {{0x1234, 3}}},   {8160, 32, {{8160, 32}}},    {0, 8192, {}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.SizeBytes) + " bytes at " + std::to_string(Case.Offset));
        CFakeI2CDrv CaseBus;
        CI2CEEPROMDriver CaseDriver(&CaseBus, c_Address, c_DeviceBytes, nullptr);
        const auto Data = Counting(Case.SizeBytes, 0x40);

        ASSERT_EQ(1u, CaseDriver.Write(Case.Offset, Data.data(), Data.size()));

        if (Case.Pieces.empty())
            EXPECT_EQ(c_DeviceBytes / 32, CaseBus.Calls.size());
        else
            ASSERT_EQ(Case.Pieces.size(), CaseBus.Calls.size());
        size_t Sent = 0;
        for (size_t i = 0; i < CaseBus.Calls.size(); ++i)
        {
            const auto& Call = CaseBus.Calls[i];
            // Each piece starts where the bytes sent so far end, so its offset is rebuilt from the
            // running total.
            const uint32_t Offset = Case.Offset + static_cast<uint32_t>(Sent);
            EXPECT_EQ("write", Call.Kind);
            EXPECT_EQ(c_Address, Call.Address);
            ASSERT_GE(Call.Written.size(), 3u);
            EXPECT_EQ(Offset >> 8, Call.Written[0]);
            EXPECT_EQ(Offset & 0xFF, Call.Written[1]);
            // Written holds 2 address bytes plus the data. Offset 31 with 1 data byte gives 31 %
            // 32 + 1 = 32, which still fits the page.
            EXPECT_LE(Offset % 32 + Call.Written.size() - 2, 32u) << "piece " << i << " crosses a page";
            if (!Case.Pieces.empty())
            {
                EXPECT_EQ(Case.Pieces[i].Offset, Offset);
                EXPECT_EQ(Case.Pieces[i].SizeBytes, Call.Written.size() - 2);
            }
            Sent += Call.Written.size() - 2;
        }
        EXPECT_EQ(Case.SizeBytes, Sent);
        // After all pieces, the fake bus memory must hold the data at its offset.
        EXPECT_TRUE(std::equal(Data.begin(), Data.end(), CaseBus.Memory.begin() + Case.Offset));
    }
}

TEST_F(I2CEEPROMDriverTest, ReadFetchesUnalignedPiecesOfAtMost32Bytes)
{
    struct Case_t
    {
        uint32_t Offset;
        size_t SizeBytes;
        std::vector<Piece_t> Pieces;
    };
    const Case_t Cases[] = {
        {5, 70, {{5, 32}, {37, 32}, {69, 6}}},
        {0, 32, {{0, 32}}},
        {30, 4, {{30, 4}}},
        {0x1FFF, 1, {{0x1FFF, 1}}},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.SizeBytes) + " bytes at " + std::to_string(Case.Offset));
        CFakeI2CDrv CaseBus;
        for (size_t i = 0; i < c_DeviceBytes; ++i)
            CaseBus.Memory[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
        CI2CEEPROMDriver CaseDriver(&CaseBus, c_Address, c_DeviceBytes, nullptr);
        // One spare 0xEE byte after the requested size catches a read that overruns.
        std::vector<uint8_t> Buffer(Case.SizeBytes + 1, 0xEE);

        ASSERT_EQ(1u, CaseDriver.Read(Case.Offset, Buffer.data(), Case.SizeBytes));

        ASSERT_EQ(Case.Pieces.size(), CaseBus.Calls.size());
        for (size_t i = 0; i < Case.Pieces.size(); ++i)
        {
            const auto& Call = CaseBus.Calls[i];
            EXPECT_EQ("writeread", Call.Kind);
            EXPECT_EQ(c_Address, Call.Address);
            EXPECT_EQ((std::vector<uint8_t>{static_cast<uint8_t>(Case.Pieces[i].Offset >> 8),
                                            static_cast<uint8_t>(Case.Pieces[i].Offset)}),
                      Call.Written);
            EXPECT_EQ(Case.Pieces[i].SizeBytes, Call.ReadSizeBytes);
        }
        EXPECT_TRUE(std::equal(Buffer.begin(), Buffer.begin() + Case.SizeBytes, CaseBus.Memory.begin() + Case.Offset));
        EXPECT_EQ(0xEE, Buffer.back()) << "read past the requested size";
    }
}

TEST_F(I2CEEPROMDriverTest, ReadLeavesWriteProtectAlone)
{
    uint8_t Buffer[40];
    EXPECT_EQ(1u, Driver.Read(0, Buffer, sizeof Buffer));
    // A read must never toggle the write-protect line.
    EXPECT_EQ(0, Line.Disables + Line.Enables);
}

TEST_F(I2CEEPROMDriverTest, FirstFailedTransferEndsOperationWithItsResult)
{
    struct Case_t
    {
        size_t FailingCall;
        uint32_t I2CResult;
        uint32_t Expected;
    };
    // FailingCall is the 1-based bus call that fails, and I2CResult is what it returns. In these
    // cases results 2 and 3 come back unchanged, while 0 and 7 end as 2.
    const Case_t Cases[] = {
        {1, 2, 2}, {2, 3, 3}, {3, 2, 2}, {2, 0, 2}, {1, 7, 2},
    };
    // 90 bytes at 10 are four pages: 22, 32, 32 and 4 bytes.
    const auto Data = Counting(90, 1);
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE("call " + std::to_string(Case.FailingCall) + " gives " + std::to_string(Case.I2CResult));
        {
            CFakeI2CDrv CaseBus;
            CFakeWriteProtect CaseLine;
            CI2CEEPROMDriver CaseDriver(&CaseBus, c_Address, c_DeviceBytes, &CaseLine);
            CaseBus.FailCalls[Case.FailingCall] = Case.I2CResult;

            EXPECT_EQ(Case.Expected, CaseDriver.Write(10, Data.data(), Data.size()));

            EXPECT_EQ(Case.FailingCall, CaseBus.Calls.size());
            EXPECT_EQ(static_cast<int>(Case.FailingCall), CaseLine.Disables);
            EXPECT_EQ(static_cast<int>(Case.FailingCall), CaseLine.Enables);
            EXPECT_TRUE(CaseLine.bProtected);
            // Pages before the failing call are complete; with failing call 3 that is 22 + 32 = 54
            // bytes.
            const size_t Written = Case.FailingCall == 1 ? 0 : 22 + 32 * (Case.FailingCall - 2);
            EXPECT_TRUE(std::equal(Data.begin(), Data.begin() + Written, CaseBus.Memory.begin() + 10));
            // Counting(90, 1) holds no zero, so a 0 right after the written part shows that the
            // failed page stored nothing.
            EXPECT_EQ(0, CaseBus.Memory[10 + Written]) << "the failed page must not count as written";
        }
        {
            CFakeI2CDrv CaseBus;
            CI2CEEPROMDriver CaseDriver(&CaseBus, c_Address, c_DeviceBytes, nullptr);
            CaseBus.FailCalls[Case.FailingCall] = Case.I2CResult;
            uint8_t Buffer[90];

            // Reads stop at the failing call in the same way and return the same result.
            EXPECT_EQ(Case.Expected, CaseDriver.Read(10, Buffer, sizeof Buffer));
            EXPECT_EQ(Case.FailingCall, CaseBus.Calls.size());
        }
    }
}

TEST_F(I2CEEPROMDriverTest, ZeroBytesTransferNothingAndFail)
{
    uint8_t Byte = 0;
    // Zero length is refused on both paths before any bus or line activity.
    EXPECT_EQ(INVMDevice::e_NVM_Failure, Driver.Write(100, &Byte, 0));
    EXPECT_EQ(INVMDevice::e_NVM_Failure, Driver.Read(100, &Byte, 0));
    EXPECT_TRUE(Timeline.empty());
}

// Two address bytes wrap at the end of the part: a range past it would land
// on the first pages instead of failing.
TEST_F(I2CEEPROMDriverTest, RangePastDeviceEndFailsWithoutTransfer)
{
    // Each case ends past byte 8191, or wraps when offset and size are added.
    const Piece_t Cases[] = {
        {8190, 4},
        {8192, 1},
        {0, 8193},
        {std::numeric_limits<uint32_t>::max(), 1},
        {1, std::numeric_limits<size_t>::max()},
    };
    std::vector<uint8_t> Buffer(8193);
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::to_string(Case.SizeBytes) + " bytes at " + std::to_string(Case.Offset));
        EXPECT_EQ(2u, Driver.Write(Case.Offset, Buffer.data(), Case.SizeBytes));
        EXPECT_EQ(2u, Driver.Read(Case.Offset, Buffer.data(), Case.SizeBytes));
    }
    EXPECT_TRUE(Timeline.empty());
    // The last byte itself, 8191, can still be reached.
    EXPECT_EQ(1u, Driver.Write(8191, Buffer.data(), 1));
    EXPECT_EQ(1u, Driver.Read(8191, Buffer.data(), 1));
}

TEST_F(I2CEEPROMDriverTest, WritesWithoutWriteProtectLine)
{
    // With no line, the shared Timeline shows only the two page writes: 1 byte at 31, then the
    // other 2 at 32.
    CI2CEEPROMDriver Unguarded(&Bus, c_Address, c_DeviceBytes, nullptr);
    const uint8_t Data[3] = {7, 8, 9};
    EXPECT_EQ(1u, Unguarded.Write(31, Data, sizeof Data));
    const std::vector<std::string> Expected = {"write 50: 00 1f 07", "write 50: 00 20 08 09"};
    EXPECT_EQ(Expected, Timeline);
}

TEST(I2CEEPROMDriverDeathTest, MissingBusIsAContractBreach)
{
    // A null bus pointer trips the constructor's assertion.
    EXPECT_DEATH(CI2CEEPROMDriver(nullptr, c_Address, c_DeviceBytes, nullptr),
                 "src/Common/Hardware/nvm/I2CEEPROMDriver:[0-9]+: Assertion `m_pI2cDriver' failed");
}

// The tests above are only as good as this fake.
TEST(FakeI2CDrvTest, RecordsCallsServesMemoryAndFailsChosenCall)
{
    CFakeI2CDrv Bus;
    const uint8_t Message[] = {0x01, 0x02, 0xAB, 0xCD};
    // Calls count from 1 across Write, WriteRead and Probe, so the third call, the 3-byte Write,
    // fails with 3.
    Bus.FailCalls[3] = 3;

    // The first two bytes are taken as a big-endian memory address, here 0x0102, and the rest are
    // stored there.
    EXPECT_EQ(1u, Bus.Write(0x50, Message, sizeof Message));
    uint8_t Two[2] = {};
    // WriteRead reads back from the address given in its two written bytes.
    EXPECT_EQ(1u, Bus.WriteRead(0x50, Message, 2, Two, 2));
    EXPECT_EQ(3u, Bus.Write(0x50, Message, 3));
    EXPECT_EQ(1u, Bus.Probe(0x4D));
    // ProbeResult sets what later probes return.
    Bus.ProbeResult = 3;
    EXPECT_EQ(3u, Bus.Probe(0x4D));

    EXPECT_EQ(0xAB, Bus.Memory[0x0102]);
    EXPECT_EQ(0xCD, Bus.Memory[0x0103]);
    EXPECT_EQ(0xAB, Two[0]);
    EXPECT_EQ(0xCD, Two[1]);
    // The failed call is still recorded, which makes five calls with the probe at index 3.
    ASSERT_EQ(5u, Bus.Calls.size());
    EXPECT_EQ("writeread", Bus.Calls[1].Kind);
    EXPECT_EQ(2u, Bus.Calls[1].ReadSizeBytes);
    EXPECT_EQ(0x4D, Bus.Calls[3].Address);
}
