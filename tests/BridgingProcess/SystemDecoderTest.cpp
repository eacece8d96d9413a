/*
 * Drives CKelvaraSystemDecoder::ProcessMessage with hand-built datagrams and checks, byte for
 * byte, whether each one is rewritten, passed unchanged or dropped. CFakeRadarRegistry stands in
 * for the registry the decoder calls on a radar announcement. It records each call and, when set
 * to accept, fills the decoder's addressing entry for that radar through the decoder pointer the
 * fixture gives it. Announcements are checked for the endpoints reported and for the endpoints
 * written back into the message. UnitInfoV2 messages are checked for which address record is
 * rewritten and for the corrected tail length, after KnowRadar has made their source a known
 * radar.
 */
#include "KelvaraSystemDecoder.h"

#include "FakeSockets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Used both as the datagram source in Received and, as little-endian bytes, as the control address
// inside each built announcement; the tests expect the reported radar and control address to equal
// it.
constexpr uint32_t c_Radar = 0xC6336402; // 198.51.100.2
// Control address the fake registry writes into an accepted radar's entry, expected in place of
// the radar's own address in rewritten messages.
constexpr uint32_t c_Wired = 0xC0000201; // 192.0.2.1

// Records every announcement; when it accepts one it fills the radar's
// addressing entry as the bridging process does (unless told not to).
class CFakeRadarRegistry : public IRadarRegistry
{
public:
    // One RadarFound call as received, kept so tests can check what the decoder read from the
    // announcement.
    struct Call_t
    {
        uint32_t Radar, DataAddress;
        uint16_t DataPort;
        uint32_t ControlAddress;
        uint16_t ControlPort;
    };

    bool RadarFound(uint32_t Radar, uint32_t DataAddress, uint16_t DataPort, uint32_t ControlAddress,
                    uint16_t ControlPort) override
    {
        // Recorded before the accept decision, so refused announcements are counted too.
        Calls.push_back(Call_t{Radar, DataAddress, DataPort, ControlAddress, ControlPort});
        // With bFillEntry false the call is accepted but the entry is left untouched, which the
        // drop test expects to make the decoder discard the datagram.
        if (bAccept && bFillEntry)
        {
            // Needs pDecoder set first; the fixture constructor does that.
            RadarAddressing& Entry = pDecoder->Addressing(Radar);
            Entry.ControlAddress = c_Wired;
            // The port is kept from the announcement, so 10000 stays 10000 in the rewritten bytes.
            Entry.ControlPort = ControlPort;
            Entry.DataAddress = 0xE8010201; // 232.1.2.1
            Entry.DataPort = 2574;
        }
        return bAccept;
    }

    // Set by the fixture after both objects exist, since the decoder is built with a pointer to
    // this registry.
    CKelvaraSystemDecoder* pDecoder = nullptr;
    bool bAccept = true;
    bool bFillEntry = true;
    std::vector<Call_t> Calls;
};

// A radar announcement as it would arrive: every byte that the decoder must
// leave alone holds a distinct value.
std::vector<uint8_t> Announcement(uint32_t ServiceType)
{
    // 36 bytes is the only length expected to be decoded; 35 and 37 must pass untouched.
    std::vector<uint8_t> Data(36);
    // Filler 0x40 + index makes every byte distinct, so a write to a wrong offset changes a byte
    // the expected copy keeps; offset 26 holds 0x5A, for example.
    for (size_t i = 0; i < Data.size(); ++i)
        Data[i] = static_cast<uint8_t>(0x40 + i);
    const uint8_t Head[] = {0, 0, 0, 0};
    // Four zero bytes at the start; the "other id" case sets the first to 1 and expects the
    // message to be left alone.
    std::memcpy(&Data[0], Head, 4);
    // Service type is a 32-bit little-endian value at offset 8, so the upper three bytes are
    // cleared.
    Data[8] = static_cast<uint8_t>(ServiceType);
    Data[9] = Data[10] = Data[11] = 0;
    // Data 0.0.0.0:0, control 198.51.100.2:10000 (0x2710).
    const uint8_t Endpoints[] = {0, 0, 0, 0, 0, 0};
    // Data endpoint at offset 20: four address bytes, then two port bytes, each least significant
    // byte first.
    std::memcpy(&Data[20], Endpoints, 6);
    // 0x02 0x64 0x33 0xC6 read little-endian is c_Radar, and 0x10 0x27 is 0x2710, port 10000;
    // offsets 26-27 and 34-35 keep their filler.
    const uint8_t Control[] = {0x02, 0x64, 0x33, 0xC6, 0x10, 0x27};
    std::memcpy(&Data[28], Control, 6);
    return Data;
}

// Wraps bytes as a datagram from From, port 5800, to a fixed destination; Valid starts true so a
// test can see the decoder clear it.
Datagram_t Received(std::vector<uint8_t> Data, uint32_t From = c_Radar)
{
    Datagram_t Datagram;
    Datagram.Valid = true;
    Datagram.Data = std::move(Data);
    Datagram.From = At(From, 5800);
    Datagram.To = At(0xE8010101, 5800);
    return Datagram;
}

// A UnitInfoV2 with a fixed part whose bytes are distinct and the given
// records after it; TailLength is left as given.
std::vector<uint8_t> UnitInfo(const std::vector<std::vector<uint8_t>>& Records, uint16_t TailLength = 0)
{
    // 60-byte fixed part, with filler 0x80 + index so a misplaced write shows, as in Announcement.
    std::vector<uint8_t> Data(60);
    for (size_t i = 0; i < Data.size(); ++i)
        Data[i] = static_cast<uint8_t>(0x80 + i);
    Data[0] = 2;
    Data[1] = Data[2] = Data[3] = 0;
    for (const std::vector<uint8_t>& Record : Records)
        Data.insert(Data.end(), Record.begin(), Record.end());
    // The tail length counts every byte from offset 54 to the end: one ten-byte address record
    // gives 70 - 54 = 16. A nonzero TailLength overrides it, which is how a wrong stored length is
    // built.
    const uint16_t Tail = TailLength != 0 ? TailLength : static_cast<uint16_t>(Data.size() - 54);
    Data[52] = static_cast<uint8_t>(Tail);
    Data[53] = static_cast<uint8_t>(Tail >> 8);
    return Data;
}

// Records: length (bytes after the length field), type, content.
const std::vector<uint8_t> c_Address = {8, 0, 2, 0, 0x05, 0x64, 0x33, 0xC6, 0x10, 0x27};
const std::vector<uint8_t> c_Type1 = {4, 0, 1, 0, 0xAA, 0xBB};
// Same type as the address record but with eight content bytes; the cases expect it never to be
// rewritten.
const std::vector<uint8_t> c_LongType2 = {10, 0, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8};
// Type 3 without content; the cases expect it not to count among the records allowed before the
// address record.
const std::vector<uint8_t> c_Type3 = {2, 0, 3, 0};
// The rewritten address record: 192.0.2.1, port 10000.
const std::vector<uint8_t> c_Rewritten = {8, 0, 2, 0, 0x01, 0x02, 0x00, 0xC0, 0x10, 0x27};

class SystemDecoderTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, registry first, and the back pointer can only be set
    // once both exist.
    SystemDecoderTest() { m_Registry.pDecoder = &m_Decoder; }

    // Makes the source a known radar, as an accepted announcement does.
    void KnowRadar(uint32_t Radar = c_Radar)
    {
        // Service type 40 with the fake's default settings is accepted and gets an entry filled.
        Datagram_t Datagram = Received(Announcement(40), Radar);
        m_Decoder.ProcessMessage(Datagram);
        // Cleared so each test's call count covers only its own messages.
        m_Registry.Calls.clear();
    }

    CFakeRadarRegistry m_Registry;
    CKelvaraSystemDecoder m_Decoder{&m_Registry};
};

} // namespace

TEST_F(SystemDecoderTest, RadarAnnouncementIsReportedAndRewrittenInPlace)
{
    for (uint32_t ServiceType : {40u, 42u})
    {
        SCOPED_TRACE(ServiceType);
        m_Registry.Calls.clear();
        Datagram_t Datagram = Received(Announcement(ServiceType));
        m_Decoder.ProcessMessage(Datagram);

        ASSERT_EQ(1u, m_Registry.Calls.size());
        const CFakeRadarRegistry::Call_t& Call = m_Registry.Calls[0];
        EXPECT_EQ(c_Radar, Call.Radar);
        // RadarFound gets the endpoints read from the announcement, not the ones the fake writes
        // afterwards.
        EXPECT_EQ(0u, Call.DataAddress);
        EXPECT_EQ(0, Call.DataPort);
        EXPECT_EQ(0xC6336402u, Call.ControlAddress);
        EXPECT_EQ(10000, Call.ControlPort);

        std::vector<uint8_t> Expected = Announcement(ServiceType);
        // The filled entry in little-endian order: 2574 is 0x0A0E, so 0x0E comes before 0x0A.
        const uint8_t Data[] = {0x01, 0x02, 0x01, 0xE8, 0x0E, 0x0A};    // 232.1.2.1:2574
        const uint8_t Control[] = {0x01, 0x02, 0x00, 0xC0, 0x10, 0x27}; // 192.0.2.1:10000
        std::memcpy(&Expected[20], Data, 6);
        std::memcpy(&Expected[28], Control, 6);
        EXPECT_TRUE(Datagram.Valid);
        EXPECT_EQ(Expected, Datagram.Data);
    }
}

// Each case differs from the accepted form in service type, length or leading bytes, and must
// neither change nor reach RadarFound.
TEST_F(SystemDecoderTest, OtherAnnouncementsPassUnchangedAndCreateNothing)
{
    std::vector<uint8_t> Short = Announcement(40);
    Short.pop_back();
    std::vector<uint8_t> Long = Announcement(40);
    Long.push_back(0);
    const struct
    {
        const char* Name;
        std::vector<uint8_t> Data;
    } c_Cases[] = {
        {"module's service type 41", Announcement(41)},
        {"service type 44", Announcement(44)},
        {"service type 0", Announcement(0)},
        {"35 bytes", Short},
        {"37 bytes", Long},
        {"3 bytes", Bytes({0, 0, 0})},
        {"other id", Bytes({1, 0, 0, 0, 40, 0, 0, 0})},
    };
    for (const auto& Case : c_Cases)
    {
        SCOPED_TRACE(Case.Name);
        Datagram_t Datagram = Received(Case.Data);
        m_Decoder.ProcessMessage(Datagram);
        EXPECT_TRUE(Datagram.Valid);
        EXPECT_EQ(Case.Data, Datagram.Data);
        EXPECT_TRUE(m_Registry.Calls.empty());
    }
}

TEST_F(SystemDecoderTest, AnnouncementOfRadarNotBridgedIsDropped)
{
    // Refused by the registry, and accepted but without an addressing entry.
    m_Registry.bAccept = false;
    // With bAccept false, RadarFound returns false and the decoder must clear Valid.
    Datagram_t Refused = Received(Announcement(40));
    m_Decoder.ProcessMessage(Refused);
    EXPECT_FALSE(Refused.Valid);

    m_Registry.bAccept = true;
    m_Registry.bFillEntry = false;
    Datagram_t NoEntry = Received(Announcement(40));
    m_Decoder.ProcessMessage(NoEntry);
    EXPECT_FALSE(NoEntry.Valid);

    // A radar bridged before and refused now: its old entry must not send the
    // displays anywhere.
    m_Registry.bFillEntry = true;
    // An accepted announcement fills the entry first, so the refusal that follows shows that a
    // filled entry alone doesn't let the datagram through.
    KnowRadar();
    m_Registry.bAccept = false;
    Datagram_t Again = Received(Announcement(40));
    m_Decoder.ProcessMessage(Again);
    EXPECT_FALSE(Again.Valid);
}

TEST_F(SystemDecoderTest, UnitInfoAddressRecordRules)
{
    // Dropping the last byte leaves the record claiming 8 bytes after its length field when only 7
    // remain.
    std::vector<uint8_t> Cut = c_Address;
    Cut.pop_back();
    const struct
    {
        const char* Name;
        std::vector<std::vector<uint8_t>> Records;
        int RewrittenIndex; // -1: the message passes unchanged
    } c_Cases[] = {
        {"address record alone", {c_Address}, 0},
        {"after one type 1", {c_Type1, c_Address}, 1},
        {"after a long type 2", {c_LongType2, c_Address}, 1},
        {"after a skipped type 3", {c_Type3, c_Type1, c_Address}, 2},
        {"third of types 1 and 2", {c_Type1, c_Type1, c_Address}, -1},
        {"behind two long type 2", {c_LongType2, c_LongType2, c_Address}, -1},
        {"no records", {}, -1},
        {"record cut short", {c_Type1, Cut}, -1},
        {"only type 1", {c_Type1}, -1},
    };
    KnowRadar();
    for (const auto& Case : c_Cases)
    {
        SCOPED_TRACE(Case.Name);
        const std::vector<uint8_t> Original = UnitInfo(Case.Records);
        // Both records are ten bytes long, so swapping in c_Rewritten leaves the computed tail
        // length unchanged.
        std::vector<std::vector<uint8_t>> ExpectedRecords = Case.Records;
        if (Case.RewrittenIndex >= 0)
            ExpectedRecords[static_cast<size_t>(Case.RewrittenIndex)] = c_Rewritten;
        const std::vector<uint8_t> Expected = Case.RewrittenIndex >= 0 ? UnitInfo(ExpectedRecords) : Original;

        Datagram_t Datagram = Received(Original);
        m_Decoder.ProcessMessage(Datagram);
        // Unit info is never dropped here, whether rewritten or not.
        EXPECT_TRUE(Datagram.Valid);
        EXPECT_EQ(Expected, Datagram.Data);
    }
    // No unit-info message may be taken for an announcement.
    EXPECT_TRUE(m_Registry.Calls.empty());
}

TEST_F(SystemDecoderTest, RewrittenUnitInfoGetsItsTrueTailLength)
{
    KnowRadar();
    // The stored tail length of 99 stands against a true 16; the rewrite is expected to store the
    // real length.
    Datagram_t Datagram = Received(UnitInfo({c_Address}, 99));
    m_Decoder.ProcessMessage(Datagram);
    EXPECT_EQ(UnitInfo({c_Rewritten}), Datagram.Data);
    EXPECT_EQ(16, Datagram.Data[52] | (Datagram.Data[53] << 8));
}

TEST_F(SystemDecoderTest, UnitInfoFromUnknownSourcePassesUnchanged)
{
    KnowRadar();
    const std::vector<uint8_t> Original = UnitInfo({c_Address});
    // This source differs from the announced c_Radar, so there is no entry to rewrite from.
    Datagram_t Datagram = Received(Original, 0xC6336409);
    m_Decoder.ProcessMessage(Datagram);
    EXPECT_TRUE(Datagram.Valid);
    EXPECT_EQ(Original, Datagram.Data);
}
