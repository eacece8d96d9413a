/*
 * Checks that the control decoder passes every datagram through unchanged and writes one debug log
 * line the first time it sees a 12-byte radar heartbeat. Each decoder instance remembers on its
 * own whether it has logged, so a second decoder logs again, while any other byte pattern is never
 * logged.
 */
#include "KelvaraControlDecoder.h"

#include "FakeSockets.h"
#include "fakes/CFakeSystemLog.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

const char* const c_Line = "Kelvara Heartbeat Present on MFD Side of bridge.";

// Builds a 12-byte heartbeat from four fixed header bytes and an eight-byte name field, copied as
// given with no terminator added.
std::vector<uint8_t> Heartbeat(std::array<uint8_t, 8> Name)
{
    return {0x00, 0x00, 0x28, 0x00, Name[0], Name[1], Name[2], Name[3], Name[4], Name[5], Name[6], Name[7]};
}

// The bytes after the name's zero are nonzero, yet this still counts as the heartbeat, so the name
// match stops at the zero rather than comparing all eight bytes.
const std::vector<uint8_t> c_Radar = Heartbeat({'R', 'a', 'd', 'a', 'r', 0, 0x55, 0x66});

// Shows Data to the decoder and checks that it leaves it untouched.
void ShowUntouched(CKelvaraControlDecoder& Decoder, const std::vector<uint8_t>& Data)
{
    Datagram_t Datagram;
    Datagram.Valid = true;
    Datagram.Data = Data;
    Decoder.ProcessMessage(Datagram);
    EXPECT_TRUE(Datagram.Valid);
    EXPECT_EQ(Data, Datagram.Data);
}

} // namespace

TEST(ControlDecoderTest, RadarHeartbeatIsNotedOnceAndRelayed)
{
    CFakeSystemLog Log;
    CKelvaraControlDecoder Decoder(&Log);
    for (int i = 0; i < 3; ++i)
        ShowUntouched(Decoder, c_Radar);
    ASSERT_EQ(1u, Log.Lines.size());
    EXPECT_EQ(c_Line, Log.Lines[0].Text);
    EXPECT_EQ(ISystemLog::e_Log_Debug, Log.Lines[0].Priority);

    // Each radar's control bridge has its own decoder and notes it once.
    CKelvaraControlDecoder Other(&Log);
    ShowUntouched(Other, c_Radar);
    EXPECT_EQ(2u, Log.Count(c_Line));
}

TEST(ControlDecoderTest, OtherControlTrafficIsRelayedUnnoted)
{
    std::vector<uint8_t> Longer = c_Radar;
    Longer.push_back(0);
    std::vector<uint8_t> OtherId = c_Radar;
    OtherId[0] = 0x01;
    // Each case differs from c_Radar in one way: a longer name, lower case, another name, one byte
    // too many, cut to 10 bytes, a nonzero first byte, or only two bytes.
    const std::vector<uint8_t> Cases[] = {
        Heartbeat({'R', 'a', 'd', 'a', 'r', 's', 0, 0}),
        Heartbeat({'r', 'a', 'd', 'a', 'r', 0, 0, 0}),
        Heartbeat({'M', 'F', 'D', 0, 0, 0, 0, 0}),
        Longer,
        std::vector<uint8_t>(c_Radar.begin(), c_Radar.begin() + 10),
        OtherId,
        Bytes({0x00, 0x00}),
    };
    CFakeSystemLog Log;
    CKelvaraControlDecoder Decoder(&Log);
    for (const std::vector<uint8_t>& Data : Cases)
        ShowUntouched(Decoder, Data);
    EXPECT_TRUE(Log.Lines.empty());
}
