#include "NodeId.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(NodeIdTest, WorkedNodeIds)
{
    // Bit 31 | product code << 22 | sequence << 8 | month << 4 | year digit:
    //   M52816 -> 0x12F: 0x80000000 | 0x4BC00000 = 0xCBC00000
    //     "03512345": month 3, year 5, sequence 1234 = 0x4D2
    //       0xCBC00000 | 0x4D200 | 0x30 | 0x5 = 0xCBC4D235
    //     "12999999": month 12, year 9, sequence 9999 = 0x270F
    //       0xCBC00000 | 0x270F00 | 0xC0 | 0x9 = 0xCBE70FC9
    //   C52567 -> 0x12E: 0xCB800000; "01000010": sequence 1, 0xCB800000 | 0x100 | 0x10 = 0xCB800110
    //   386140 -> 0x138: 0xCE000000; "10200000": 0xCE000000 | 0xA0 | 0x2 = 0xCE0000A2
    //   C52701 -> 0x137: 0xCDC00000; "06000000": 0xCDC00060
    const struct
    {
        const char* PartNumber;
        const char* Serial;
        uint32_t NodeId;
    } Cases[] = {
        {"M52816", "03512345", 0xCBC4D235},
        {"M52816", "0351234", 0xCBC4D235}, // seven characters are enough
        {"M52816", "12999999", 0xCBE70FC9},
        {"C52567", "01000010", 0xCB800110},
        {"386140", "10200000", 0xCE0000A2},
        {"C52701", "06000000", 0xCDC00060},
        // The first row that begins with the part number: "M52" is M52703.
        {"M52", "01000010", 0xCB800110},
        {"M528", "03512345", 0xCBC4D235},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.PartNumber) + " " + Case.Serial);
        EXPECT_EQ(Case.NodeId, ComputeNodeId(Case.PartNumber, Case.Serial));
    }
}

TEST(NodeIdTest, NoNodeIdForUnknownPartsOrBadDates)
{
    const struct
    {
        const char* PartNumber;
        const char* Serial;
    } Cases[] = {
        {"X12345", "03512345"}, {"M528160", "03512345"}, // no row begins with it
        {"M52816", "00512345"}, {"M52816", "13512345"},  {"M52816", "99512345"},
        {"M52816", "03A12345"}, {"M52816", "0A512345"},  {"M52816", "A3512345"},
        {"M52816", "035123"},   {"M52816", "03"},        {"M52816", ""},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.PartNumber) + " \"" + Case.Serial + "\"");
        EXPECT_EQ(0xFFFFFFFFu, ComputeNodeId(Case.PartNumber, Case.Serial));
    }
}

TEST(NodeIdTest, ShortSerialIsNotReadPastItsEnd)
{
    // Six digits, then the terminator and more bytes: the sequence number
    // would take the terminator for its last digit.
    char Buffer[8];
    std::memcpy(Buffer,
                "031234\0"
                "9",
                8);
    EXPECT_EQ(0xFFFFFFFFu, ComputeNodeId("M52816", Buffer));
}

TEST(NodeIdTest, ModulePartAnnouncesModel77Service41)
{
    EXPECT_STREQ("M52816", c_ModulePartNumber);
    const PartNumber_t* pModule = nullptr;
    for (const PartNumber_t& Row : c_PartNumbers)
        if (std::strcmp(Row.PartNumber, c_ModulePartNumber) == 0)
            pModule = &Row;
    ASSERT_NE(nullptr, pModule);
    EXPECT_EQ(0x012F, pModule->ProductCode);
    EXPECT_EQ(77u, pModule->ModelCode);
    EXPECT_EQ(41u, pModule->ServiceType);
    for (const PartNumber_t& Row : c_PartNumbers)
    {
        EXPECT_EQ(6u, std::strlen(Row.PartNumber));
        EXPECT_EQ(0, Row.Reserved);
        EXPECT_NE(0xFFFF, Row.ProductCode);
    }
}
