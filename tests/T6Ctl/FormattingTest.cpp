/*
 * Table-driven tests for the text helpers: number, dotted address and address/mask parsing, hex
 * byte parsing, short display texts, JSON line output and the store object table. The parsers are
 * checked to accept whole texts only. They are also checked to leave their output untouched on
 * failure, which the rows detect by seeding each output with 7.
 */
#include "Formatting.h"
#include "JsonLine.h"
#include "StoreObjects.h"

#include <gtest/gtest.h>

using namespace T6Ctl;

namespace
{
TEST(FormattingTest, NumbersAndAddressesAreWholeTextsOrNothing)
{
    const struct
    {
        const char* Text;
        bool bNumber;
        uint32_t Number;
        bool bAddress;
        uint32_t Address;
    } Rows[] = {
        {"0", true, 0, false, 0},
        {"4294967295", true, 0xFFFFFFFF, false, 0},
        {"4294967296", false, 0, false, 0},
        {"0xffffffff", true, 0xFFFFFFFF, false, 0},
        {"0x100000000", false, 0, false, 0},
        {"0x", false, 0, false, 0},
        {"12a", false, 0, false, 0},
        {" 12", false, 0, false, 0},
        {"+12", false, 0, false, 0},
        {"", false, 0, false, 0},
        {"192.0.2.1", false, 0, true, 0xC0000201},
        {"255.255.255.255", false, 0, true, 0xFFFFFFFF},
        {"192.0.2", false, 0, false, 0},
        {"192.0.2.1.", false, 0, false, 0},
        {"192.0.2.256", false, 0, false, 0},
        {"192.0.2.0001", false, 0, false, 0},
        {"192..2.1", false, 0, false, 0},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Text);
        // Seeded with 7 so a parser that writes its output before failing is caught.
        uint32_t Number = 7;
        EXPECT_EQ(Row.bNumber, ParseNumber(Row.Text, Number));
        // On success the output must hold the row's value; on failure it must still hold 7. The
        // rows 4294967296 and 0x100000000 check that values just past 32 bits are refused rather
        // than wrapped.
        EXPECT_EQ(Row.bNumber ? Row.Number : 7u, Number);
        uint32_t Address = 7;
        EXPECT_EQ(Row.bAddress, ParseDottedAddress(Row.Text, Address));
        EXPECT_EQ(Row.bAddress ? Row.Address : 7u, Address);
    }
}

TEST(FormattingTest, MasksArePrefixesOrContiguousDottedMasks)
{
    const struct
    {
        const char* Text;
        bool bValid;
        uint32_t Netmask;
    } Rows[] = {
        {"192.0.2.1/0", true, 0},
        {"192.0.2.1/1", true, 0x80000000},
        {"192.0.2.1/32", true, 0xFFFFFFFF},
        {"192.0.2.1/33", false, 0},
        {"192.0.2.1/024", false, 0},
        {"192.0.2.1/", false, 0},
        {"192.0.2.1/255.255.254.0", true, 0xFFFFFE00},
        {"192.0.2.1/0.0.0.0", true, 0},
        {"192.0.2.1/255.255.255.1", false, 0},
        {"192.0.2.1/0.255.255.255", false, 0},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Text);
        uint32_t Address = 0;
        uint32_t Netmask = 0;
        EXPECT_EQ(Row.bValid, ParseAddressAndMask(Row.Text, Address, Netmask));
        if (Row.bValid)
        {
            EXPECT_EQ(0xC0000201u, Address);
            EXPECT_EQ(Row.Netmask, Netmask);
        }
    }
}

TEST(FormattingTest, HexBytesRoundTripAndRejectOddDigits)
{
    std::vector<uint8_t> Bytes;
    // The 0x prefix, colon and dash are skipped and case is ignored, while HexText writes
    // lowercase with no separators.
    ASSERT_TRUE(ParseHexBytes("0xDEad:be-EF", Bytes));
    EXPECT_EQ(std::vector<uint8_t>({0xDE, 0xAD, 0xBE, 0xEF}), Bytes);
    EXPECT_EQ("deadbeef", HexText(Bytes));
    // Each rejected text has no digits, an odd digit count, or a character that is neither hex nor
    // an accepted separator, such as the space.
    for (const char* Bad : {"", "0x", "abc", "a:bc", "zz", "12 34"})
        EXPECT_FALSE(ParseHexBytes(Bad, Bytes)) << Bad;
    // The failed parses left Bytes as the earlier successful parse set it: four bytes.
    EXPECT_EQ(4u, Bytes.size());
}

TEST(FormattingTest, ShortTextsForPeople)
{
    const uint8_t Mac[] = {0x00, 0xC0, 0xFF, 0xEE, 0x00, 0x01};
    EXPECT_EQ("00:c0:ff:ee:00:01", MacText(Mac, sizeof Mac));
    EXPECT_EQ("0x0000002a", NodeIdText(42));
    EXPECT_EQ("[..........]", ProgressBar(0, 10));
    // Progress is in thousandths. 350 of 1000 over 10 cells is 3.5 cells, shown as 3 whole ones,
    // and 5000 clamps to a full bar.
    EXPECT_EQ("[###.......]", ProgressBar(350, 10));
    EXPECT_EQ("[##########]", ProgressBar(1000, 10));
    EXPECT_EQ("[##########]", ProgressBar(5000, 10));
    // Milliseconds become minutes:seconds, truncated, and minutes never roll into hours: 3660000
    // ms is 61:00.
    EXPECT_EQ("0:00", ElapsedText(999));
    EXPECT_EQ("1:05", ElapsedText(65000));
    EXPECT_EQ("61:00", ElapsedText(3660000));
    const uint8_t Erased[] = {0xFF, 0xFF};
    const uint8_t Mixed[] = {0xFF, 0x41};
    EXPECT_TRUE(IsErased(Erased, 2));
    EXPECT_FALSE(IsErased(Mixed, 2));
    // An empty buffer does not count as erased.
    EXPECT_FALSE(IsErased(Erased, 0));
    EXPECT_FALSE(IsPrintable(Mixed, 2));
    EXPECT_TRUE(IsPrintable(Mixed + 1, 1));
}

TEST(FormattingTest, JsonLinesStayOneValidLineWhateverTheModuleSent)
{
    CJsonLine Line;
    Line.Add("name", std::string("a\"b\\c\n\x01\xff", 8))
        .Add("count", static_cast<int64_t>(-3))
        .Add("ratio", 2.5)
        .Add("nan", 0.0 / 0.0)
        .AddBool("ok", true)
        .AddNull("none");
    EXPECT_EQ("{\"name\":\"a\\\"b\\\\c\\u000a\\u0001\\u00ff\",\"count\":-3,\"ratio\":2.500,\"nan\":null,"
              "\"ok\":true,\"none\":null}",
              Line.Text());
    EXPECT_EQ("{}", CJsonLine().Text());
}

TEST(StoreObjectsTest, NamesAndIdsComeFromTheManagersTable)
{
    // The table holds 23 objects, and lookup accepts a name in any case or a hex object id. Each
    // row's object has exactly one element.
    EXPECT_EQ(23u, StoreObjects().size());
    const struct
    {
        const char* Text;
        uint32_t ObjectId;
        uint32_t Size;
    } Rows[] = {
        {"TLASerial", 0x28000009, 8},   {"tlaserial", 0x28000009, 8}, {"0x28000011", 0x28000011, 8},
        {"lansettings", 0x28000011, 8}, {"MACType1", 0x2800000D, 6},  {"0x10000003", 0x10000003, 144},
        {"0x28000064", 0x28000064, 4},
    };
    for (const auto& Row : Rows)
    {
        SCOPED_TRACE(Row.Text);
        StoreObject_t Object;
        ASSERT_TRUE(FindStoreObject(Row.Text, Object));
        EXPECT_EQ(Row.ObjectId, Object.ObjectId);
        EXPECT_EQ(Row.Size, Object.ElementSize);
        EXPECT_EQ(1u, Object.Elements);
    }
    StoreObject_t Object;
    // A hex id that is not in the table is refused rather than turned into a new object. A name
    // with extra characters and empty text are refused as well.
    EXPECT_FALSE(FindStoreObject("0x28000012", Object));
    EXPECT_FALSE(FindStoreObject("TLASerialX", Object));
    EXPECT_FALSE(FindStoreObject("", Object));
}
} // namespace
