/*
 * Checks CT6Manager's periodic broadcast through T6ManagerFixture's recording sockets, fake clock,
 * sensor and log. Each Poll first lets the socket master process datagrams and then processes the
 * store. A broadcast follows when at least 901 ms have passed since the last one or the clock went
 * back; it is three announcements plus a 24-byte status message. The helpers find that status by
 * its size and read its little-endian words. Offset 16 holds the scaled sensor reading and offset
 * 20 the milliseconds since the latest notice, and 0xFFFFFFFF marks a failed read or a notice
 * never heard.
 */
#include "Messages/ByteStrings.h"
#include "T6ManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace
{

class BroadcastTest : public T6ManagerFixture
{
protected:
    // The status message of the latest broadcast.
    std::vector<uint8_t> LastStatus() const
    {
        // Scans from the newest send, because among a broadcast's four messages only the status is
        // 24 bytes. It returns an empty vector when no status was sent.
        for (auto Send = Sockets.Sent.rbegin(); Send != Sockets.Sent.rend(); ++Send)
            if (Send->Datagram.Data.size() == 24)
                return Send->Datagram.Data;
        return {};
    }

    static uint32_t Word(const std::vector<uint8_t>& Data, size_t Offset)
    {
        // Assembles four bytes little-endian. vector::at throws when the message is too short,
        // which fails the test instead of reading past the end. The cast on the top byte keeps
        // that shift unsigned.
        return Data.at(Offset) | (Data.at(Offset + 1) << 8) | (Data.at(Offset + 2) << 16) |
               (static_cast<uint32_t>(Data.at(Offset + 3)) << 24);
    }

    size_t Broadcasts() const
    {
        size_t Count = 0;
        for (const auto& Send : Sockets.Sent)
            Count += Send.Datagram.Data.size() == 24;
        return Count;
    }
};

TEST_F(BroadcastTest, FirstPollSendsTheFourMessagesByteExact)
{
    Start();
    pManager->Poll();

    const auto NameField = Bytes("4B 65 6C 76 61 72 61 5F 54 36") + Zeros(22);
    struct Expected_t
    {
        int Socket;
        IPEndpoint_t To;
        std::vector<uint8_t> Data;
    };
    const Expected_t Expected[] = {
        {c_TxSocket, c_Announce,
         Bytes("00000000 35D2C4CB 29000000 0300 6400 0608 1000 000100E8 4614 0000 0A0200C0 4614 0000")},
        {c_TxSocket, c_Announce,
         Bytes("01000000 4D000000 35D2C4CB 74000000 0A0200C0") + NameField + Bytes("0200 0000")},
        {c_TxSocket, c_Announce,
         Bytes("02000000 4D000000 35D2C4CB 74000000 0A0200C0") + NameField +
             Bytes("1000 0000 3E000000 0800 0200 0A0200C0 4614")},
        {c_CtrlSocket, c_Data, Bytes("00002900 01000000 10000000 3E000000 289E0000 FFFFFFFF")},
    };
    // The first poll sends exactly these four datagrams: three on the transmit socket to
    // c_Announce, then the status on the control socket to c_Data.
    ASSERT_EQ(std::size(Expected), Sockets.Sent.size());
    for (size_t i = 0; i < std::size(Expected); ++i)
    {
        SCOPED_TRACE(i);
        const auto& Send = Sockets.Sent[i];
        EXPECT_EQ(Expected[i].Socket, Send.Socket);
        EXPECT_EQ(Expected[i].To, Send.Datagram.To);
        EXPECT_TRUE(Send.Datagram.Valid);
        EXPECT_EQ(Hex(Expected[i].Data), Hex(Send.Datagram.Data));
    }
}

TEST_F(BroadcastTest, PollWaitsForDatagramsThenFlushesTheStoreThenAnnounces)
{
    Start();
    Sockets.OnProcess = [this] { Timeline.push_back("datagrams"); };
    pManager->Poll();
    // The socket master is asked to wait once with timeout 1. Datagrams handled during that wait
    // come before the store is processed and before any send.
    EXPECT_EQ(std::vector<int>{1}, Sockets.ProcessTimeouts());
    EXPECT_EQ((std::vector<std::string>{"datagrams", "Process", "send 0x0", "send 0x1", "send 0x2", "send 0x290000"}),
              Timeline);
}

TEST_F(BroadcastTest, AnnouncementsAreNeverCloserThan901Ms)
{
    struct Step_t
    {
        int64_t Seconds;
        int64_t Microseconds;
        bool bAnnounces;
    };
    const Step_t Steps[] = {
        {1700000000, 250000, true},  // the first step
        {1700000001, 150000, false}, // 900 ms
        {1700000001, 151000, true},  // 901 ms
        {1700000002, 51999, false},  // 900.999 ms
        {1700000002, 52000, true},   // 901 ms
        {1700000002, 52000, false},  // no time at all
        {1700000009, 0, true},       // an idle stretch
    };
    Start();
    size_t Before = 0;
    for (const Step_t& Step : Steps)
    {
        SCOPED_TRACE(std::to_string(Step.Seconds) + "." + std::to_string(Step.Microseconds));
        Clock.Time = TimeOfDay_t{Step.Seconds, Step.Microseconds};
        pManager->Poll();
        EXPECT_EQ(Before + (Step.bAnnounces ? 1 : 0), Broadcasts());
        Before = Broadcasts();
    }
}

// Times of day whose milliseconds since the epoch are a multiple of 2^32 would
// look like no time at all to a 32-bit difference.
TEST_F(BroadcastTest, FirstPollAnnouncesWhateverTheTimeOfDay)
{
    // The times are zero, 900 ms, 2^29 s and 2^30 s. The last two are 2^32 × 125 and 2^32 × 250
    // milliseconds, and 900 ms is less than 901 ms after zero.
    const TimeOfDay_t Times[] = {{0, 0}, {0, 900000}, {536870912, 0}, {1073741824, 0}, {1700000000, 250000}};
    for (const TimeOfDay_t& Time : Times)
    {
        SCOPED_TRACE(Time.Seconds);
        Clock.Time = Time;
        Start();
        pManager->Poll();
        EXPECT_EQ(1u, Broadcasts());
    }
}

TEST_F(BroadcastTest, ClockSetBackAnnouncesAtOnceAndTimesFromThere)
{
    Start();
    pManager->Poll();
    // After a 10 s step back, the next poll broadcasts at once, and spacing then counts from that
    // broadcast: 500 ms is too soon, while 901 ms in total is enough.
    Clock.AdvanceMs(-10000);
    pManager->Poll();
    EXPECT_EQ(2u, Broadcasts());
    Clock.AdvanceMs(500);
    pManager->Poll();
    EXPECT_EQ(2u, Broadcasts());
    Clock.AdvanceMs(401);
    pManager->Poll();
    EXPECT_EQ(3u, Broadcasts());
}

TEST_F(BroadcastTest, SensorReadingIsScaledFromTheTopFourteenBits)
{
    struct Case_t
    {
        std::array<uint8_t, 2> Reading;
        uint32_t Expected;
    };
    // Raw value >> 2, times the single-precision 34.753853, truncated.
    const Case_t Cases[] = {
        {{0x00, 0x00}, 0},      {{0x00, 0x03}, 0},      {{0x00, 0x04}, 34},     {{0x00, 0x0C}, 104},
        {{0x01, 0x90}, 3475},   {{0x12, 0x34}, 40488},  {{0xAB, 0xCC}, 382118}, {{0x3F, 0xFC}, 142317},
        {{0xFF, 0xFC}, 569372}, {{0xFF, 0xFF}, 569372},
    };
    Start();
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(Hex(Case.Reading.data(), 2));
        Sensor.Reading = Case.Reading;
        // A full second per case makes each poll broadcast and read the sensor again.
        Clock.AdvanceMs(1000);
        pManager->Poll();
        // The first byte is the high one. 0x00 0x04 is 4, shifted to 1, which gives 34; 0x01 0x90
        // is 400, shifted to 100, which gives 3475. 0xFF 0xFF and 0xFF 0xFC both shift to 16383
        // and give 569372, and 0x00 0x03 shifts to 0.
        EXPECT_EQ(Case.Expected, Word(LastStatus(), 16));
    }
    ASSERT_FALSE(Sensor.Calls.empty());
    EXPECT_EQ("read", Sensor.Calls.back().Kind);
    EXPECT_EQ(77, Sensor.Calls.back().Address);
    EXPECT_EQ(2u, Sensor.Calls.back().ReadSizeBytes);
}

TEST_F(BroadcastTest, FailedSensorReadReportsAllOnesUntilItReadsAgain)
{
    Start();
    // Two reads fail, by bus failure and by a missing acknowledge, and the first two polls report
    // all ones. The third poll gets the default reading, which scales to 40488 as 0x12 0x34 does
    // in the scaling test.
    Sensor.FailCalls[1] = II2CDrv::e_I2C_Failure;
    Sensor.FailCalls[2] = II2CDrv::e_I2C_NoAcknowledge;
    const uint32_t Expected[] = {0xFFFFFFFF, 0xFFFFFFFF, 40488};
    for (const uint32_t Reading : Expected)
    {
        pManager->Poll();
        EXPECT_EQ(Reading, Word(LastStatus(), 16));
        Clock.AdvanceMs(1000);
    }
}

TEST_F(BroadcastTest, UnitWithoutI2cBusReportsAllOnes)
{
    // With no I2C bus at all the reading field is all ones, and the poll still sends its status.
    pI2cBus = nullptr;
    Start();
    pManager->Poll();
    EXPECT_EQ(0xFFFFFFFFu, Word(LastStatus(), 16));
}

TEST_F(BroadcastTest, SinceHeardCountsMillisecondsFromTheLatestNotice)
{
    const std::vector<uint8_t> Heard = Bytes("00102900");
    Start();
    pManager->Poll();
    // Before any notice the field holds 0xFFFFFFFF.
    EXPECT_EQ(0xFFFFFFFFu, Word(LastStatus(), 20));

    Receive(Heard);
    Clock.AdvanceMs(1234);
    pManager->Poll();
    EXPECT_EQ(1234u, Word(LastStatus(), 20));

    Clock.AdvanceMs(5000);
    // A second notice restarts the count, so the field shows 950 ms after it rather than 7184 ms
    // after the first. The log line for the first notice appears only once.
    Receive(Heard);
    Clock.AdvanceMs(950);
    pManager->Poll();
    EXPECT_EQ(950u, Word(LastStatus(), 20));
    const std::vector<std::string> Lines = Log.Texts();
    EXPECT_EQ(1, std::count(Lines.begin(), Lines.end(), "Kelvara Heard (first Time)"));
}

TEST_F(BroadcastTest, NoticeDuringTheWaitCountsInTheSameCycle)
{
    Start();
    Sockets.OnProcess = [this] { Receive(Bytes("00102900 00000000")); };
    pManager->Poll();
    // The notice arrives inside the poll's socket wait with no time passing, so the same poll
    // reports 0 rather than never heard.
    EXPECT_EQ(0u, Word(LastStatus(), 20));
}

// The field cannot count beyond 32 bits, and a clock set back past the notice
// gives no time since; neither may read as "never heard".
TEST_F(BroadcastTest, SinceHeardStaysWithinTheFieldWhenTheClockJumps)
{
    struct Case_t
    {
        int64_t AdvanceMs;
        uint32_t Expected;
    };
    // -5000 ms clamps to 0. Both 0xFFFFFFFF ms and 60 days (5,184,000,000 ms, above 2^32) clamp to
    // 0xFFFFFFFE, one below the never-heard value.
    const Case_t Cases[] = {
        {-5000, 0},
        {0xFFFFFFFELL, 0xFFFFFFFE},
        {0xFFFFFFFFLL, 0xFFFFFFFE},
        {60LL * 24 * 3600 * 1000, 0xFFFFFFFE},
    };
    for (const Case_t& Case : Cases)
    {
        SCOPED_TRACE(Case.AdvanceMs);
        Start();
        Receive(Bytes("00102900"));
        Clock.AdvanceMs(Case.AdvanceMs);
        pManager->Poll();
        EXPECT_EQ(Case.Expected, Word(LastStatus(), 20));
    }
}

} // namespace
